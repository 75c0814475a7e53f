#include "sites/export.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/text_files.h"
#include "sites/choice_form.h"
#include "sites/export_format.h"
#include "sites/table_block.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"

namespace sites {

namespace {

constexpr size_t kFlushBytes = 64 * 1024;

platform::Status WriteExport(SiteState& state, const std::string& name,
                             platform::OutputMode mode) {
  // The table is read before the file is opened: a failed read must not
  // have emptied an existing export already.
  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;

  platform::OutputOptions options;
  options.mode = mode;
  options.data_file = &state.data_file;
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(name, options, &opened);
  if (!out) return opened;
  const bool selected = state.marks.AnyMarked();
  std::string text;
  const int count = RecordsIn(table);
  for (int n = 1; n <= count; ++n) {
    if (selected && !state.marks.IsMarked(n)) continue;
    state.record_buffer = RecordAt(table, n);
    AppendExportLines(state.record_buffer, text);
    if (text.size() >= kFlushBytes) {
      out->Write(text);
      text.clear();
    }
  }
  out->Write(text);
  return out->Close();
}

}  // namespace

int RunOverwritePrompt(ui::UiContext& ui, SiteState& state) {
  state.choice_code = RunChoiceForm(ui, {ui::kFormFileExists, "fileexists", 4, 40, false},
                                    {{tk::kEvCancel, kOverwriteCancel},
                                     {ui::kCmdOverwriteReplace, kOverwriteReplace},
                                     {ui::kCmdOverwriteAppend, kOverwriteAppend}});
  return state.choice_code;
}

void ExportTextFile(ui::UiContext& ui, SiteState& state, const std::string& name) {
  platform::OutputMode mode = platform::OutputMode::kReplace;
  if (platform::IsRegularFile(name)) {
    switch (RunOverwritePrompt(ui, state)) {
      case kOverwriteReplace: break;
      case kOverwriteAppend: mode = platform::OutputMode::kAppendBeforeCtrlZ; break;
      default: return;
    }
  }
  // An export the user believes made but which is missing or cut short
  // would lose sites once they are deleted here, so a failure is shown.
  const platform::Status written = WriteExport(state, name, mode);
  if (!written.ok()) ui::ShowFailure(ui, "The sites could not be exported:", written.message());
}

}  // namespace sites
