// Data files of arbitrary bytes and small lengths (see data_file_check.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  data_file_check::CheckDataFile(std::string_view(reinterpret_cast<const char*>(data), size), size);
  return 0;
}
