#include "sites/table_block.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/byte_field.h"
#include "sites/data_file.h"

namespace sites {

namespace {

constexpr uint64_t kRecordsPerRead = 4096;  // 768 KiB
constexpr size_t kBytesPerWrite = 256 * 1024;

}  // namespace

platform::Status ReadTable(SiteState& state, SiteBytes& table) {
  const uint64_t count = state.record_count > 0 ? static_cast<uint64_t>(state.record_count) : 0;
  table.assign(count * kRecordSize, ' ');
  for (uint64_t first = 1; first <= count; first += kRecordsPerRead) {
    const uint64_t n = std::min(kRecordsPerRead, count - first + 1);
    auto dest = std::span<char>(reinterpret_cast<char*>(table.data()) + (first - 1) * kRecordSize,
                                n * kRecordSize);
    if (platform::Status read = state.data_file->ReadRecords(first, n, dest); !read.ok())
      return read;
  }
  return {};
}

platform::Status ForEachTableBlock(
    SiteState& state, int count,
    const std::function<bool(int first, std::span<const uint8_t> records)>& each) {
  constexpr int kBlockRecords = 512;
  // In the pages made ready for whole-table copies, where there are any: a
  // pass over the table then pays no page fault for its block.
  SiteBytes block(state.site_memory.TableMemory());
  for (int first = 1; first <= count; first += kBlockRecords) {
    const int in_block = std::min(count - first + 1, kBlockRecords);
    block.resize(static_cast<size_t>(in_block) * kRecordSize);
    if (platform::Status read = state.data_file->ReadRecords(
            static_cast<uint64_t>(first), static_cast<uint64_t>(in_block),
            std::span<char>(reinterpret_cast<char*>(block.data()), block.size()));
        !read.ok()) {
      return read;
    }
    if (!each(first, block)) break;
  }
  return {};
}

SiteRecord RecordAt(std::span<const uint8_t> table, int n) {
  SiteRecord record;
  const auto from = table.subspan(static_cast<size_t>(n - 1) * kRecordSize, kRecordSize);
  std::copy(from.begin(), from.end(), record.bytes.begin());
  return record;
}

void AppendRecord(const SiteRecord& record, SiteBytes& table) {
  table.insert(table.end(), record.bytes.begin(), record.bytes.end());
}

int RecordsIn(std::span<const uint8_t> table) {
  return static_cast<int>(table.size() / kRecordSize);
}

bool WriteBlock(platform::OutputSink& sink, std::span<const uint8_t> bytes) {
  for (size_t at = 0; at < bytes.size(); at += kBytesPerWrite) {
    const size_t n = std::min(kBytesPerWrite, bytes.size() - at);
    const std::string_view piece = platform::BytesAsText(bytes.subspan(at, n));
    if (!sink.Write(piece).ok()) return false;
  }
  return true;
}

platform::Status RewriteTable(SiteState& state, std::span<const uint8_t> table) {
  // Records put over a long-field file would ruin it.
  if (state.layout == Layout::kLong)
    return platform::Status::FromErrno(EINVAL, state.data_file_name);
  return RewriteDataFile(
      state, [table](platform::OutputSink& sink) { return WriteBlock(sink, table); }, table.size());
}

}  // namespace sites
