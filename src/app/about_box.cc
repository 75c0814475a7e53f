#include "app/about_box.h"

#include <memory>

#include "toolkit/scoped_window.h"
#include "toolkit/screen/events.h"

namespace app {

void ShowAbout(ui::UiContext& ui) {
  tk::Toolkit& toolkit = ui.tk;
  tk::WindowStyle style;
  style.text_attr = 0x1F;
  style.frame_attr = 0x70;
  style.title_attr = 0x4F;
  style.frame = 1;
  tk::Window* box = toolkit.Open(std::make_unique<tk::Window>(18, 52, "About Linkvault", style));
  tk::ScopedWindow scoped(toolkit, box);
  box->WriteCentred(3, "Linkvault");
  box->WriteCentred(4, "Version 1.0");
  box->WriteCentred(18, "Press ESC or CR to continue.");
  for (;;) {
    const tk::Event event = toolkit.WaitEvent();
    const int code = event.code;
    if (code == tk::kEvAccept || code == tk::kEvCancel) break;
    if (code == tk::kEvHelp) ui::ShowContextHelp(ui, event);
  }
}

}  // namespace app
