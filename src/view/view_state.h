// What the viewing screens keep between uses for the whole run: the print
// settings of the single-record printout, the search strings and the record
// number text of go to record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/byte_field.h"
#include "toolkit/dialogs/print_dialog.h"

namespace view {

struct ViewState {
  tk::PrintSettings print{};  // starts zeroed
  std::array<uint8_t, 35> search_string = platform::BlankBytes<35>();
  // The search string of a long-field file: UTF-8, kept apart from the
  // DOS one, which stays the form's 35 CP437 bytes.
  std::string search_utf8;
  std::array<uint8_t, 8> jump_text = platform::BlankBytes<8>();
};

}  // namespace view
