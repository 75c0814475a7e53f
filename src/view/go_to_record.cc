#include "view/go_to_record.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_field.h"
#include "settings/number_text.h"
#include "sites/site_record.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "view/record_view.h"

namespace view {

namespace {

constexpr int kMaxRows = 7;
constexpr int kMaxCols = 40;

// The record the text names, or nothing when it names none of the table: a
// number too large for the 16-bit record numbers names none either.
std::optional<int16_t> TargetRecord(std::string_view text, int16_t record_count) {
  const std::optional<int16_t> target = settings::ReadInt16(sites::TrimTrailingSpaces(text));
  if (!target || *target < 1 || *target > record_count) return std::nullopt;
  return target;
}

}  // namespace

void GoToRecord(ui::UiContext& ui, sites::SiteState& state, ViewState& view) {
  bool not_found = false;
  ui::FormRun run;
  run.number = ui::kFormJump;
  run.name = "jumpform";
  run.data = std::span<uint8_t>(view.jump_text);
  run.max_rows = kMaxRows;
  run.max_cols = kMaxCols;
  ui::RunOkCancelForm(ui, run, ui::kCmdJumpOk, ui::kCmdJumpCancel, [&] {
    if (const auto target =
            TargetRecord(platform::BytesAsText(view.jump_text), state.record_count)) {
      // The view moves a copy: paging there does not reach the caller.
      int16_t n = *target;
      ViewRecord(ui, state, view, n);
    } else {
      not_found = true;
    }
  });
  if (not_found) {
    ui::ShowNotice(ui,
                   "Record " + std::string(platform::BytesAsText(view.jump_text)) + " not found");
  }
}

}  // namespace view
