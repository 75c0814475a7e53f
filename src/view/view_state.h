// What the viewing screens keep between uses for the whole run: the print
// settings of the single-record printout, the search string and the record
// number text of go to record.
#pragma once

#include <array>
#include <cstdint>

#include "platform/byte_field.h"
#include "toolkit/print_dialog.h"

namespace view {

struct ViewState {
  tk::PrintSettings print{};  // starts zeroed
  std::array<uint8_t, 35> search_string = platform::BlankBytes<35>();
  std::array<uint8_t, 8> jump_text = platform::BlankBytes<8>();
};

}  // namespace view
