#include "bench/store_session.h"

#include <cstdio>
#include <cstdlib>

#include "sites/data_file.h"

namespace bench {

StoreSession::StoreSession(const std::string& folder, const std::string& data_file) {
  sites.data_file_name = data_file;
  sites.settings_files.beside_program = folder + "/LINKVLT.INI";
  if (!sites::ReopenDataFile(sites).ok()) {
    std::fprintf(stderr, "storage_bench: cannot open %s\n", data_file.c_str());
    std::abort();
  }
}

StoreSession::~StoreSession() { sites::CloseDataFile(sites); }

}  // namespace bench
