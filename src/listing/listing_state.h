// What the output option forms keep between uses: the target choice of
// `printform` (1 text file, 2 HTML file, 3 printer) and the file name of
// `saveasform`, and where printer listings go.
#pragma once

#include <array>
#include <cstdint>

#include "platform/byte_field.h"
#include "platform/printer.h"

namespace listing {

inline constexpr uint8_t kTargetTextFile = 1;
inline constexpr uint8_t kTargetHtml = 2;
inline constexpr uint8_t kTargetPrinter = 3;

struct ListingState {
  std::array<uint8_t, 1> target_choice = {kTargetTextFile};
  std::array<uint8_t, 40> output_name = platform::BlankBytes<40>();
  // The password report's Pwned Passwords file as typed (CP437); blank
  // until the report first opens, which fills it from the setting.
  std::array<uint8_t, 200> pwned_file = platform::BlankBytes<200>();
  bool pwned_file_set = false;
  // The real ports and spooler; tests send printer listings to files.
  platform::PrinterRoutes printer_routes;
};

}  // namespace listing
