#include "app/status_items.h"

#include <memory>

#include "platform/cp437.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/resources.h"

namespace app {

namespace {
constexpr uint8_t kItemAttr = 0x70;
constexpr int kStatusRow = 25;
}  // namespace

std::string FileNamePart(std::string_view data_file_name) {
  std::string name;
  for (char c : platform::UpperCp437(platform::FileNameForDisplay(data_file_name)))
    if (c != ' ') name.push_back(c);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

void ShowDataFileItem(tk::Toolkit& toolkit, const sites::SiteState& state) {
  toolkit.DirectWrite(kStatusRow, 21, std::string(23, ' '), kItemAttr);
  toolkit.DirectWrite(kStatusRow, 21, "Data File: " + FileNamePart(state.data_file_name),
                      kItemAttr);
}

void ShowSiteCountItem(tk::Toolkit& toolkit, const sites::SiteState& state) {
  toolkit.DirectWrite(kStatusRow, 45, std::string(25, ' '), kItemAttr);
  toolkit.DirectWrite(kStatusRow, 45, "Number of sites:" + ui::SignedNumber(state.record_count),
                      kItemAttr);
}

void StatusLineInit(ui::UiContext& ui) {
  ui.tk.RemoveStatusLine();
  ui.tk.SetStatusLine(
      std::make_unique<tk::StatusLine>(ui::LoadStatusLineSpec(ui, ui::kStatusLine, "STATUS")));
}

}  // namespace app
