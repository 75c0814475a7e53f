#include "sites/export.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/text_files.h"
#include "settings/text_files_setting.h"
#include "sites/export_format.h"

namespace sites {

namespace {

constexpr size_t kFlushBytes = 64 * 1024;
// About 100 KB a read: the block stays in the cache while its sites are
// formatted.
constexpr int kBlockRecords = 512;
constexpr std::string_view kCloseReportsIt =
    "a failed write fails every later one and the close, which reports it";

}  // namespace

platform::Status WriteExport(SiteState& state, const std::string& name, platform::OutputMode mode) {
  const ExportForm form = ExportFormFor(name, settings::TextFilesForm(state.settings_files));
  const bool starts_file =
      mode == platform::OutputMode::kReplace || platform::FileLength(name).value_or(0) == 0;
  platform::OutputOptions options;
  options.mode = mode;
  options.data_file = state.data_file.get();
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(name, options, &opened);
  if (!out) return opened;
  const bool selected = state.marks.AnyMarked();
  std::string text = ExportHeader(form, starts_file);
  // The table is read a block at a time as the export is written: the old
  // file stays whole until Close puts the new one in place, so a failed
  // read returns here and the output, never closed, is abandoned.
  std::vector<char> block;
  const int count = state.record_count;
  for (int first = 1; first <= count; first += kBlockRecords) {
    const int in_block = std::min(count - first + 1, kBlockRecords);
    // A record lying partly past the end of a damaged file reads as its
    // real bytes followed by spaces.
    block.assign(static_cast<size_t>(in_block) * kRecordSize, ' ');
    if (platform::Status read = state.data_file->ReadRecords(
            static_cast<uint64_t>(first), static_cast<uint64_t>(in_block), std::span<char>(block));
        !read.ok()) {
      return read;
    }
    for (int n = first; n < first + in_block; ++n) {
      if (selected && !state.marks.IsMarked(n)) continue;
      const auto at = block.begin() + static_cast<std::ptrdiff_t>(n - first) * kRecordSize;
      std::copy_n(at, kRecordSize, state.record_buffer.bytes.begin());
      AppendExportSite(state.record_buffer, form, text);
      if (text.size() >= kFlushBytes) {
        platform::IgnoreError(out->Write(text), kCloseReportsIt);
        text.clear();
      }
    }
  }
  platform::IgnoreError(out->Write(text), kCloseReportsIt);
  return out->Close();
}

}  // namespace sites
