/*
 * Builds the whole answer for one site in a single string, as JSON, one bare field or captioned
 * lines, then writes it in one go and wipes the string.
 */
#include "app/cli_show.h"

#include <string_view>

#include "app/cli_json.h"
#include "platform/secure_memory.h"
#include "sites/site_table.h"

namespace app {

namespace {

// The captions of the record view ("Name Of Site:" the longest), one space
// after the longest.
constexpr size_t kCaptionWidth = 14;

void AppendCaptioned(std::string& out, std::string_view caption, const std::string& text) {
  out += caption;
  // The count is unsigned, so a caption must not be longer than kCaptionWidth; "Number:" with 7
  // characters gets 7 spaces.
  out.append(kCaptionWidth - caption.size(), ' ');
  out += text;
  out += '\n';
}

}  // namespace

int RunShow(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io) {
  NumberedSite shown{number, sites::SiteAt(state, number)};
  std::string out;
  if (options.json) {
    out = SiteJson(shown, options.field);
  } else if (options.field) {
    out = shown.site.Utf8(*options.field);
    if (io.output_is_terminal) out.push_back('\n');
  } else {
    AppendCaptioned(out, "Number:", std::to_string(number));
    for (int f = 0; f < sites::kFieldCount; ++f) {
      const auto field = static_cast<sites::Field>(f);
      if (field == sites::Field::kPassword) continue;
      AppendCaptioned(out, sites::FieldLabel(field), shown.site.Utf8(field));
    }
  }
  io.output->write(out.data(), static_cast<std::streamsize>(out.size()));
  io.output->flush();
  // The text may hold the password, so it is wiped before either return, whether or not the write
  // worked.
  platform::WipeString(out);
  if (!*io.output) {
    io.Say("cannot write to standard output");
    return kScriptRefused;
  }
  return kScriptDone;
}

}  // namespace app
