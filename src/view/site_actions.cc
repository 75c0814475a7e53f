#include "view/site_actions.h"

#include <cctype>
#include <cstdlib>

#include "platform/process.h"
#include "settings/number_text.h"
#include "settings/settings_file.h"
#include "ui/message_window.h"
#include "view/web_address.h"

namespace view {

namespace {

constexpr int kDefaultClipboardSeconds = 20;
constexpr int kNoticeCols = 60;

std::string_view CopiedName(sites::Field field) {
  switch (field) {
    case sites::Field::kPassword: return "Password";
    case sites::Field::kUsername: return "User name";
    case sites::Field::kAddress: return "Address";
    default: return "Text";
  }
}

std::string_view LowerName(sites::Field field) {
  switch (field) {
    case sites::Field::kPassword: return "password";
    case sites::Field::kUsername: return "user name";
    case sites::Field::kAddress: return "address";
    default: return "text";
  }
}

void Notice(ui::UiContext& ui, std::string_view text) {
  ui::ShowMessage(ui, 4, kNoticeCols, "Notice", 2, text);
}

}  // namespace

int ClipboardSeconds(const sites::SiteState& state) {
  const std::string text =
      settings::ReadSetting(state.settings_files, "General", "ClipboardSeconds");
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return kDefaultClipboardSeconds;
  const char c = text[first];
  if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.') return kDefaultClipboardSeconds;
  const double seconds = settings::ReadNumber(text);
  if (!(seconds > 0)) return 0;
  // A day is far beyond any use; larger values would overflow the timer.
  constexpr double kMaxSeconds = 86400;
  return static_cast<int>(settings::RoundHalfEven(seconds < kMaxSeconds ? seconds : kMaxSeconds));
}

ui::ClipboardWays ClipboardWaysSetting(const sites::SiteState& state) {
  std::string text = settings::ReadSetting(state.settings_files, "General", "Clipboard");
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  if (first != std::string::npos) text = text.substr(first, last - first + 1);
  if (text == "OSC52") return ui::ClipboardWays::kOsc52;
  if (text == "TOOLS") return ui::ClipboardWays::kTools;
  if (text == "OFF") return ui::ClipboardWays::kOff;
  return ui::ClipboardWays::kBoth;
}

std::optional<sites::Field> CopiedFieldOfKey(int key) {
  switch (key) {
    case 'C':
    case 'c': return sites::Field::kPassword;
    case 'U':
    case 'u': return sites::Field::kUsername;
    case 'W':
    case 'w': return sites::Field::kAddress;
    default: return std::nullopt;
  }
}

std::string CopySiteField(ui::UiContext& ui, const sites::SiteState& state, const sites::Site& site,
                          sites::Field field) {
  // A DOS site's field holds no padding (site.h).
  const std::string& value = site.Text(field);
  if (value.empty()) return "This site has no " + std::string(LowerName(field)) + " to copy";
  const int seconds = ClipboardSeconds(state);
  const ui::ClipboardWays ways = ClipboardWaysSetting(state);
  const bool copied = site.layout == sites::Layout::kLong
                          ? ui.clipboard.CopyUtf8(value, seconds, ways)
                          : ui.clipboard.Copy(value, seconds, ways);
  if (!copied) {
    if (ways == ui::ClipboardWays::kOff) return "Copying is off (Clipboard=Off)";
    return "Not copied: no copy tool could be started (Clipboard=Tools)";
  }
  std::string line = std::string(CopiedName(field)) + " copied to the clipboard; ";
  if (seconds == 0) return line + "it is not cleared (ClipboardSeconds=0)";
  return line + "cleared in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string CopySiteField(ui::UiContext& ui, const sites::SiteState& state,
                          const sites::SiteRecord& record, sites::Field field) {
  return CopySiteField(ui, state, sites::SiteFromRecord(record), field);
}

void OpenSiteAddress(ui::UiContext& ui, const sites::SiteRecord& record) {
  OpenSiteAddress(ui, sites::SiteFromRecord(record));
}

void OpenSiteAddress(ui::UiContext& ui, const sites::Site& site) {
  const std::string& text = site.Text(sites::Field::kAddress);
  const BrowsableAddress address =
      site.layout == sites::Layout::kLong ? MakeBrowsableUtf8(text) : MakeBrowsable(text);
  switch (address.refusal) {
    case AddressRefusal::kBlank: Notice(ui, "This site has no address to open"); return;
    case AddressRefusal::kScheme:
      Notice(ui, "Only http, https, ftp and mailto addresses are opened");
      return;
    case AddressRefusal::kNone: break;
  }
  bool started = false;
  for (const auto& argv : BrowserCommands(std::getenv("BROWSER"), address.url)) {
    if (platform::StartDetached(argv).ok()) {
      started = true;
      break;
    }
  }
  // A browser that drew on the terminal anyway (through /dev/tty) leaves
  // marks; the whole screen goes out again.
  ui.tk.backend().RepaintAll();
  if (!started) Notice(ui, "No browser could be started (BROWSER or xdg-open)");
}

}  // namespace view
