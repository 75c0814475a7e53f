/*
 * Shows the question in a message window and takes a single input as the answer. Whatever is not
 * an answer goes back to the input queue before the function returns.
 */
#include "view/long_layout_offer.h"

#include <string>
#include <vector>

#include "toolkit/screen/keys.h"
#include "ui/message_window.h"

namespace view {

namespace {

constexpr int kCols = 76;
constexpr size_t kTextCols = kCols - 2;
// Long names wrap; the window stays on the screen.
constexpr size_t kMaxLines = 6;
constexpr char kAnswers[] = "Alt+Y=Yes, turn it    Alt+N, Esc or typing on=No";

}  // namespace

bool OfferLongLayout(ui::UiContext& ui, std::string_view shown_name) {
  const std::string question =
      "Turn " + std::string(shown_name) + " into the long-field layout, which keeps fields whole?";
  std::vector<std::string> lines = ui::WrapText(question, kTextCols);
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  // Two lines of text make six rows: text on rows 2 and 3, row 4 empty, the answers on row 5.
  const int rows = static_cast<int>(lines.size()) + 4;
  ui::MessageWindow window(ui, rows, kCols, "Long Fields");
  for (size_t i = 0; i < lines.size(); ++i) {
    window.WriteCentred(2 + static_cast<int>(i), lines[i]);
  }
  window.WriteCentred(rows - 1, kAnswers);
  window.Show();
  const tk::InputEvent input = ui.tk.ReadInput();
  const bool key = input.type == tk::InputEvent::Type::kKey;
  if (key && input.key == tk::AltKey('y')) return true;
  // Alt+N and Esc are used up here; put back, they would act on the form behind as well.
  if (!key || (input.key != tk::AltKey('n') && input.key != tk::kKeyEsc)) {
    ui.tk.PutBackInput(input);
  }
  return false;
}

}  // namespace view
