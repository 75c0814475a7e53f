#include "sites/list_lines.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "platform/unicode_text.h"

namespace sites {

namespace {

// More than a page of the list (at most 20 lines) and small enough to read
// in a few microseconds, so that any key that shows new lines stays quick.
constexpr int kBlockRecords = 32;

constexpr std::string_view kCutMarkUtf8 = "\u25BA";  // '►', CP437 0x10

// Cells the screen gives one grapheme cluster, as tk::Utf8Cells lays it
// out: a character of its own takes one cell, or two when wide; a mark or
// joiner rides on the cell before it, and one that begins the cluster sits
// on a space; a control shows as one replacement cell and takes the rest.
int GraphemeCells(std::u32string_view grapheme) {
  if (platform::IsControlChar(grapheme[0])) return 1;
  int cells = platform::CharWidth(grapheme[0]) == 0 ? 1 : 0;
  for (const char32_t ch : grapheme) {
    if (platform::IsControlChar(ch)) continue;
    const int width = platform::CharWidth(ch);
    if (width != 0) cells += width == 2 ? 2 : 1;
  }
  return cells;
}

// The text in `width` cells (fewer when not padded and shorter): whole
// when it fits, else its first whole clusters, blanks where a wide one
// would have straddled, and the cut mark in the last cell.
template <class Text>
void AppendFitted(std::string_view utf8, int width, bool pad, Text& out) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 0x20 && b < 0x7F;
  });
  if (ascii) {
    const auto cells = static_cast<int>(utf8.size());
    if (cells <= width) {
      out.append(utf8.data(), utf8.size());
      if (pad) out.append(static_cast<size_t>(width - cells), ' ');
    } else {
      out.append(utf8.data(), static_cast<size_t>(width - 1));
      out.append(kCutMarkUtf8.data(), kCutMarkUtf8.size());
    }
    return;
  }
  // A sealed file's names and addresses do not stay behind in freed memory.
  struct Wiped {
    std::u32string text;
    std::string kept;
    ~Wiped() {
      platform::WipeMemory(text.data(), text.size() * sizeof(char32_t));
      platform::WipeString(kept);
    }
  } copies{platform::DecodeUtf8(utf8), {}};
  const std::u32string& text = copies.text;
  const std::vector<size_t> bounds = platform::GraphemeBoundaries(text);
  int total = 0;
  for (size_t i = 0; i + 1 < bounds.size(); ++i)
    total += GraphemeCells(std::u32string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]));
  if (total <= width) {
    out.append(utf8.data(), utf8.size());
    if (pad) out.append(static_cast<size_t>(width - total), ' ');
    return;
  }
  int used = 0;
  size_t end = 0;  // the code points kept
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const int cells =
        GraphemeCells(std::u32string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]));
    if (used + cells > width - 1) break;
    used += cells;
    end = bounds[i + 1];
  }
  copies.kept = platform::EncodeUtf8(std::u32string_view(text).substr(0, end));
  out.append(copies.kept.data(), copies.kept.size());
  out.append(static_cast<size_t>(width - 1 - used), ' ');
  out.append(kCutMarkUtf8.data(), kCutMarkUtf8.size());
}

template <class Text>
void WriteLongListLine(std::string_view name, std::string_view address, int record_number,
                       bool marked, Text& line) {
  line.clear();
  if (marked) line += '*';
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, record_number).ptr;
  if (record_number >= 0) line += ' ';
  line.append(digits, static_cast<size_t>(end - digits));
  line += ' ';
  AppendFitted(name, kListNameCells, true, line);
  AppendFitted(address, kListAddressCells, false, line);
}

}  // namespace

void SetLongListLine(const std::array<std::string, kFieldCount>& fields, int record_number,
                     bool marked, std::pmr::string& line) {
  WriteLongListLine(fields[static_cast<size_t>(Field::kSiteName)],
                    fields[static_cast<size_t>(Field::kAddress)], record_number, marked, line);
}

std::string LongListLine(const std::array<std::string, kFieldCount>& fields, int record_number,
                         bool marked) {
  std::string line;
  WriteLongListLine(fields[static_cast<size_t>(Field::kSiteName)],
                    fields[static_cast<size_t>(Field::kAddress)], record_number, marked, line);
  return line;
}

void ListLines::Forget(int count) {
  count_ = std::max(count, 0);
  if (++generation_ == 0) {
    // After four billion forgets the stamps could match again: start over.
    std::fill(made_in_.begin(), made_in_.end(), 0u);
    generation_ = 1;
  }
}

void ListLines::Grow() {
  if (made_in_.size() >= static_cast<size_t>(count_) + 1) return;
  made_in_.resize(static_cast<size_t>(count_) + 1, 0u);
  lines_.resize(static_cast<size_t>(count_) + 1);
}

void ListLines::Set(int n, const SiteRecord& record) {
  if (n < 1 || n > count_) return;
  Grow();
  SetListLine(record, n, marks_.IsMarked(n), lines_[static_cast<size_t>(n)]);
  made_in_[static_cast<size_t>(n)] = generation_;
}

void ListLines::Set(int n, const Site& site) {
  if (n < 1 || n > count_) return;
  if (!utf8()) {
    Set(n, RecordFromSite(site));
    return;
  }
  Grow();
  SetLongListLine(site.fields, n, marks_.IsMarked(n), lines_[static_cast<size_t>(n)]);
  made_in_[static_cast<size_t>(n)] = generation_;
}

void ListLines::SetMarked(int n) {
  if (n < 1 || n > count_) return;
  const std::string_view previous = TrimTrailingSpaces(Line(n));
  std::pmr::string line(lines_.get_allocator().resource());
  line.reserve(previous.size() + 1);
  line += '*';
  line += previous;
  lines_[static_cast<size_t>(n)].swap(line);
  made_in_[static_cast<size_t>(n)] = generation_;
}

void ListLines::Release(int count) {
  // The arena wipes what it gets back; the ordinary heap of a plain file
  // holds nothing to hide.
  lines_ = decltype(lines_)(lines_.get_allocator());
  block_ = decltype(block_)(block_.get_allocator());
  platform::ReleaseText(unread_);
  made_in_.clear();
  made_in_.shrink_to_fit();
  Forget(count);
}

std::string_view ListLines::Line(int n) { return MadeLine(n, kBlockRecords); }

std::string_view ListLines::LineAlone(int n) { return MadeLine(n, 1); }

std::string_view ListLines::MadeLine(int n, int records) {
  if (n < 1 || n > count_) return {};
  if (!Made(n)) MakeFrom(n, records);
  if (Made(n)) return lines_[static_cast<size_t>(n)];
  if (utf8()) {
    SetLongListLine({}, n, marks_.IsMarked(n), unread_);
  } else {
    SetListLine(SiteRecord(), n, marks_.IsMarked(n), unread_);
  }
  return unread_;
}

void ListLines::MakeLongFrom(int n, int records) {
  const int last = std::min({count_, n + records - 1, static_cast<int>(long_table_.size())});
  for (int r = n; r <= last; ++r) {
    if (Made(r)) continue;
    const LongSiteView site = long_table_.Site(static_cast<size_t>(r - 1));
    WriteLongListLine(site.Text(Field::kSiteName), site.Text(Field::kAddress), r,
                      marks_.IsMarked(r), lines_[static_cast<size_t>(r)]);
    made_in_[static_cast<size_t>(r)] = generation_;
  }
}

void ListLines::MakeFrom(int n, int records) {
  Grow();
  if (utf8()) {
    MakeLongFrom(n, records);
    return;
  }
  const int last = std::min(count_, n + records - 1);
  const int in_block = last - n + 1;
  block_.resize(static_cast<size_t>(in_block) * kRecordSize);
  const bool read = file_
                        ->ReadRecords(static_cast<uint64_t>(n), static_cast<uint64_t>(in_block),
                                      std::span<char>(block_))
                        .ok();
  SiteRecord record;
  for (int r = n; r <= last; ++r) {
    if (Made(r)) continue;
    if (read) {
      const auto at = block_.begin() + static_cast<std::ptrdiff_t>(r - n) * kRecordSize;
      std::copy_n(at, kRecordSize, record.bytes.begin());
    } else if (!file_
                    ->ReadRecord(static_cast<uint64_t>(r),
                                 std::span<char>(reinterpret_cast<char*>(record.bytes.data()),
                                                 record.bytes.size()))
                    .ok()) {
      continue;
    }
    // Overwritten in place: a line made before keeps its memory.
    SetListLine(record, r, marks_.IsMarked(r), lines_[static_cast<size_t>(r)]);
    made_in_[static_cast<size_t>(r)] = generation_;
  }
}

}  // namespace sites
