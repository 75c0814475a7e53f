#include "sites/exchange/export.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "platform/output_file.h"
#include "platform/site_memory.h"
#include "platform/text_files.h"
#include "settings/text_files_setting.h"
#include "sites/exchange/export_format.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace sites {

namespace {

constexpr size_t kFlushBytes = 64 * 1024;
constexpr std::string_view kCloseReportsIt =
    "a failed write fails every later one and the close, which reports it";

}  // namespace

namespace {

// A long-field file's sites, whole, from the table in memory. The mark
// before six lines goes out only with a site: an export of nothing stays
// an empty file.
void AppendLongSites(SiteState& state, const ExportForm& form, std::pmr::string& text,
                     platform::OutputStream& out) {
  const bool selected = state.marks.AnyMarked();
  bool any = false;
  const HeldLongTable& sites = state.long_table;
  for (size_t i = 0; i < sites.size(); ++i) {
    if (selected && !state.marks.IsMarked(static_cast<int>(i) + 1)) continue;
    any = true;
    AppendExportSite(sites.Site(i), form, text);
    if (text.size() >= kFlushBytes) {
      platform::IgnoreError(out.Write(text), kCloseReportsIt);
      text.clear();
    }
  }
  if (!any && form.layout == ExportLayout::kSixLines) text.clear();
  platform::IgnoreError(out.Write(text), kCloseReportsIt);
}

}  // namespace

platform::Status WriteExport(SiteState& state, const std::string& name, platform::OutputMode mode) {
  const ExportForm form =
      ExportFormFor(name, settings::TextFilesForm(state.settings_files), LayoutOf(state));
  const bool starts_file =
      mode == platform::OutputMode::kReplace || platform::FileLength(name).value_or(0) == 0;
  platform::OutputOptions options;
  options.mode = mode;
  options.data_file = state.data_file.get();
  options.memory = &state.site_memory;
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(name, options, &opened);
  if (!out) return opened;
  const bool selected = state.marks.AnyMarked();
  std::pmr::string text(ExportHeader(form, starts_file), &state.site_memory);
  // Room for a whole piece from the start: a text that grows leaves copies
  // of the sites in freed memory (of the heap, for a plain file); this one
  // is wiped at the end.
  text.reserve(kFlushBytes + 4 * 1024);
  if (LayoutOf(state) == Layout::kLong) {
    AppendLongSites(state, form, text, *out);
    platform::ReleaseText(text);
    return out->Close();
  }
  // The table is read a block at a time as the export is written: the old
  // file stays whole until Close puts the new one in place, so a failed
  // read returns here and the output, never closed, is abandoned.
  platform::Status read = ForEachTableBlock(
      state, state.record_count, [&](int first, std::span<const uint8_t> records) {
        for (int n = first; n < first + RecordsIn(records); ++n) {
          if (selected && !state.marks.IsMarked(n)) continue;
          // Straight into the record buffer (locked for an encrypted file):
          // a record returned by value would leave a copy on the stack.
          const auto record =
              records.subspan(static_cast<size_t>(n - first) * kRecordSize, kRecordSize);
          std::copy(record.begin(), record.end(), state.record_buffer.bytes.begin());
          AppendExportSite(state.record_buffer, form, text);
          if (text.size() >= kFlushBytes) {
            platform::IgnoreError(out->Write(text), kCloseReportsIt);
            text.clear();
          }
        }
        return true;
      });
  if (read.ok()) platform::IgnoreError(out->Write(text), kCloseReportsIt);
  platform::ReleaseText(text);
  if (!read.ok()) return read;
  return out->Close();
}

}  // namespace sites
