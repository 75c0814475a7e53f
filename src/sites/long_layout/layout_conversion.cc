#include "sites/long_layout/layout_conversion.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "sites/long_layout/site_ids.h"

namespace sites {

namespace {

using platform::ErrorKind;
using platform::Status;

constexpr char32_t kNulPicture = 0x2400;  // ␀

// The DOS byte of a long character: its glyph's byte, and nothing for a
// character no byte shows (a look-alike the code page lacks is not taken).
std::optional<uint8_t> DosByteOf(char32_t ch) {
  if (ch == kNulPicture) return uint8_t{0};
  if (ch >= 0x20 && ch < 0x7F) return static_cast<uint8_t>(ch);
  const std::optional<uint8_t> byte = platform::UnicodeToCp437(ch);
  if (!byte || *byte == 0 || platform::Cp437ToUnicode(*byte) != ch) return std::nullopt;
  return byte;
}

struct DosField {
  std::string bytes;  // without padding
  bool not_in_code_page = false;
};

// `out` keeps its memory from field to field.
void LongFieldToDos(std::string_view text, DosField& out) {
  out.bytes.clear();
  out.not_in_code_page = false;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    // Printable ASCII is the same bytes in both: its runs, most of a text
    // that is not all of it, go across whole.
    const size_t ascii = platform::PrintableAsciiLength(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(left)));
    if (ascii > 0) {
      out.bytes.append(reinterpret_cast<const char*>(p), ascii);
      p += ascii;
      left -= static_cast<utf8proc_ssize_t>(ascii);
      continue;
    }
    utf8proc_int32_t ch = 0;
    const utf8proc_ssize_t used = utf8proc_iterate(p, left, &ch);
    // Long texts are checked UTF-8; a bad byte is taken as a character the
    // code page lacks rather than trusted.
    const std::optional<uint8_t> byte =
        used > 0 ? DosByteOf(static_cast<char32_t>(ch)) : std::nullopt;
    if (!byte) out.not_in_code_page = true;
    out.bytes.push_back(static_cast<char>(byte.value_or('?')));
    const utf8proc_ssize_t step = used > 0 ? used : 1;
    p += step;
    left -= step;
  }
}

// The UTF-8 of each DOS byte's glyph (the NUL byte as its picture), made
// once from the code page's own table.
struct GlyphUtf8 {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<uint8_t, 256> size{};
  GlyphUtf8() {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      std::string utf8;
      platform::AppendUtf8(b == 0 ? kNulPicture : platform::Cp437ToUnicode(byte), utf8);
      size[byte] = static_cast<uint8_t>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), bytes[byte].begin());
    }
  }
};

const GlyphUtf8& Glyphs() {
  static const GlyphUtf8 glyphs;
  return glyphs;
}

// A number of `kBytes` bytes, least significant first, as the layout
// keeps them: on a little-endian machine the value's own bytes.
template <int kBytes>
uint8_t* PutNumber(uint8_t* p, uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, kBytes);
    return p + kBytes;
  }
  for (int i = 0; i < kBytes; ++i) *p++ = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  return p;
}

size_t Utf8Size(std::string_view dos, const GlyphUtf8& glyphs) {
  // Printable ASCII is a byte a character in both.
  const size_t ascii = platform::PrintableAsciiLength(dos);
  size_t size = ascii;
  for (const char c : dos.substr(ascii)) size += glyphs.size[static_cast<uint8_t>(c)];
  return size;
}

// The glyphs' UTF-8 of `dos` at `p`; returns the end.
uint8_t* PutUtf8(std::string_view dos, const GlyphUtf8& glyphs, uint8_t* p) {
  while (!dos.empty()) {
    const size_t ascii = platform::PrintableAsciiLength(dos);
    std::memcpy(p, dos.data(), ascii);
    p += ascii;
    dos.remove_prefix(ascii);
    if (dos.empty()) break;
    const auto byte = static_cast<uint8_t>(dos.front());
    std::memcpy(p, glyphs.bytes[byte].data(), glyphs.size[byte]);
    p += glyphs.size[byte];
    dos.remove_prefix(1);
  }
  return p;
}

// Which bytes of a record are spaces and which printable ASCII, a bit a
// byte, found sixteen bytes at a time: a field's length without its padding
// and whether that value is plain ASCII are then a few operations on the
// bits of the field, rather than a walk over its bytes (the records of a
// table are mostly padding).
class RecordBits {
 public:
  explicit RecordBits(const uint8_t* record) {
#if defined(__SSE2__)
    for (size_t chunk = 0; chunk < kRecordSize / 16; ++chunk) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * chunk));
      const auto space = static_cast<uint64_t>(
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))));
      const auto printable = static_cast<uint64_t>(static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                          _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F))))));
      space_[chunk / 4] |= space << (16 * (chunk % 4));
      printable_[chunk / 4] |= printable << (16 * (chunk % 4));
    }
#else
    for (size_t i = 0; i < kRecordSize; ++i) {
      const uint64_t bit = uint64_t{1} << (i % 64);
      if (record[i] == ' ') space_[i / 64] |= bit;
      if (record[i] >= 0x20 && record[i] < 0x7F) printable_[i / 64] |= bit;
    }
#endif
  }

  // The field's length without the spaces at its end.
  size_t ValueLength(FieldLayout layout) const {
    const uint64_t kept = ~Bits(space_, layout.offset) & Low(layout.width);
    return kept == 0 ? 0 : 64 - static_cast<size_t>(std::countl_zero(kept));
  }
  // Whether the field's first `length` bytes are printable ASCII.
  bool Printable(FieldLayout layout, size_t length) const {
    return (~Bits(printable_, layout.offset) & Low(static_cast<int>(length))) == 0;
  }

 private:
  static_assert(kRecordSize % 16 == 0 && kRecordSize <= 192);
  static uint64_t Low(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }
  // 64 bits from bit `at` on (a field is at most 60 bytes wide).
  static uint64_t Bits(const std::array<uint64_t, 4>& words, int at) {
    const auto word = static_cast<size_t>(at / 64);
    const int shift = at % 64;
    const uint64_t low = words[word] >> shift;
    return shift == 0 ? low : low | (words[word + 1] << (64 - shift));
  }

  std::array<uint64_t, 4> space_{};  // the fourth word stays zero
  std::array<uint64_t, 4> printable_{};
};

Status CheckRecords(std::span<const uint8_t> records, const std::string& subject) {
  if (records.size() % kRecordSize != 0) {
    return Status::Failure(ErrorKind::kRefused, EINVAL,
                           subject + ": its length is not a whole number of 192-byte records");
  }
  if (records.size() / kRecordSize > kMaxLongSites) {
    return Status::Failure(ErrorKind::kRefused, EFBIG, subject + ": holds more than 32,767 sites");
  }
  if (!platform::CryptoReady()) {
    return Status::Failure(ErrorKind::kSystem, EIO, "No random numbers for the site ids");
  }
  return Status();
}

}  // namespace

std::string DosFieldToLong(std::string_view dos_field) {
  std::string_view value = TrimTrailingSpaces(dos_field);
  std::string text;
  text.reserve(value.size());
  // The glyph table draws 0x00 as a blank; only it needs a character apart.
  for (size_t nul; (nul = value.find('\0')) != std::string_view::npos;
       value.remove_prefix(nul + 1)) {
    platform::AppendCp437AsUtf8(value.substr(0, nul), text);
    platform::AppendUtf8(kNulPicture, text);
  }
  platform::AppendCp437AsUtf8(value, text);
  return text;
}

Status DosTableToLong(std::span<const uint8_t> records, LongTime now, const std::string& subject,
                      LongTable* table) {
  *table = LongTable();
  if (Status s = CheckRecords(records, subject); !s.ok()) return s;
  const size_t count = records.size() / kRecordSize;
  std::vector<SiteId> ids(count);
  DrawSiteIds(ids);
  table->sites.resize(count);
  for (size_t i = 0; i < count; ++i) {
    LongSite& site = table->sites[i];
    site.id = ids[i];
    site.created = now;
    site.changed = now;
    const auto* record = reinterpret_cast<const char*>(records.data() + i * kRecordSize);
    for (const Field field : kAllFields) {
      const FieldLayout layout = LayoutOf(field);
      site.Text(field) = DosFieldToLong(
          std::string_view(record + layout.offset, static_cast<size_t>(layout.width)));
    }
  }
  return Status();
}

Status DosToLongTurn::Prepare(std::span<const uint8_t> records, LongTime now,
                              const std::string& subject) {
  *this = DosToLongTurn();
  if (Status s = CheckRecords(records, subject); !s.ok()) return s;
  records_ = records;
  now_ = now;
  const size_t count = records.size() / kRecordSize;
  const GlyphUtf8& glyphs = Glyphs();
  // Every glyph is in NFC and none combines with what stands before it (the
  // tests hold the code page to that), so the texts need no check here.
  // Each field's UTF-8 length first, so that the file's size is known
  // before it is written. The padding is found once: each field's length
  // without it beside its length in UTF-8.
  sizes_.resize(count * kFieldCount);
  values_.resize(count * kFieldCount);
  size_ = kLongHeaderSize + count * kLongSiteFixedSize;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = records.data() + i * kRecordSize;
    const RecordBits bits(record);
    for (const Field field : kAllFields) {
      const FieldLayout layout = LayoutOf(field);
      const size_t length = bits.ValueLength(layout);
      // Printable ASCII is a byte a character in both; any other byte's
      // glyph takes two or three in UTF-8, so equal lengths tell Write that
      // the value is ASCII.
      const size_t utf8 =
          bits.Printable(layout, length)
              ? length
              : Utf8Size({reinterpret_cast<const char*>(record) + layout.offset, length}, glyphs);
      const size_t at = i * kFieldCount + static_cast<size_t>(field);
      sizes_[at] = static_cast<uint16_t>(utf8);
      values_[at] = static_cast<uint8_t>(length);
      size_ += utf8;
    }
  }
  return Status();
}

bool DosToLongTurn::Write(std::string* buffer,
                          const std::function<bool(std::span<const uint8_t>)>& block) const {
  constexpr size_t kBlockSites = 2048;
  const GlyphUtf8& glyphs = Glyphs();
  const size_t count = records_.size() / kRecordSize;
  // The ids a block at a time, as the block is made: a whole table's would
  // be half a megabyte of fresh memory.
  std::vector<SiteId> ids(std::min(count, kBlockSites));
  buffer->resize(kLongHeaderSize);
  EncodeLongHeader(count, 0, reinterpret_cast<uint8_t*>(buffer->data()));
  if (!block({reinterpret_cast<const uint8_t*>(buffer->data()), buffer->size()})) return false;
  for (size_t first = 0; first < count; first += kBlockSites) {
    const size_t last = std::min(count, first + kBlockSites);
    DrawSiteIds(std::span(ids).first(last - first));
    size_t bytes = (last - first) * kLongSiteFixedSize;
    for (size_t at = first * kFieldCount; at < last * kFieldCount; ++at) bytes += sizes_[at];
    // The buffer only grows: a resize to a smaller block and back would
    // fill the bytes again before they are written over.
    if (buffer->size() < bytes) buffer->resize(bytes);
    auto* p = reinterpret_cast<uint8_t*>(buffer->data());
    for (size_t i = first; i < last; ++i) {
      const uint8_t* record = records_.data() + i * kRecordSize;
      std::memcpy(p, ids[i - first].data(), sizeof(SiteId));
      p += sizeof(SiteId);
      p = PutNumber<8>(p, static_cast<uint64_t>(now_));
      p = PutNumber<8>(p, static_cast<uint64_t>(now_));
      for (size_t f = 0; f < kFieldCount; ++f) p = PutNumber<2>(p, sizes_[i * kFieldCount + f]);
      for (const Field field : kAllFields) {
        const auto* text = reinterpret_cast<const char*>(record) + LayoutOf(field).offset;
        const size_t at = i * kFieldCount + static_cast<size_t>(field);
        if (sizes_[at] == values_[at]) {
          // memcpy: std::copy from char to uint8_t is a loop a byte at a time.
          std::memcpy(p, text, values_[at]);
          p += values_[at];
        } else {
          p = PutUtf8({text, values_[at]}, glyphs, p);
        }
      }
    }
    if (!block({reinterpret_cast<const uint8_t*>(buffer->data()), bytes})) return false;
  }
  return true;
}

Status DosTableToLongBytes(std::span<const uint8_t> records, LongTime now,
                           const std::string& subject, std::string* out) {
  out->clear();
  DosToLongTurn turn;
  if (Status s = turn.Prepare(records, now, subject); !s.ok()) return s;
  out->reserve(turn.size());
  std::string buffer;
  turn.Write(&buffer, [out](std::span<const uint8_t> bytes) {
    out->append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  });
  platform::WipeString(buffer);
  return Status();
}

void LongTableToDos(const LongTable& table, std::string* records, std::vector<DosMisfit>* misfits) {
  LongSitesToDos(
      table.sites.size(), [&table](size_t i) { return ViewOf(table.sites[i]); }, records, misfits);
}

void LongSitesToDos(size_t count, const std::function<LongSiteView(size_t)>& site,
                    std::string* records, std::vector<DosMisfit>* misfits) {
  misfits->clear();
  LongSitesToDosBlock(0, count, site, records, misfits);
}

void LongSitesToDosBlock(size_t first, size_t count,
                         const std::function<LongSiteView(size_t)>& site, std::string* records,
                         std::vector<DosMisfit>* misfits) {
  records->assign(count * kRecordSize, ' ');
  DosField dos;
  for (size_t i = 0; i < count; ++i) {
    const LongSiteView view = site(first + i);
    char* const record = records->data() + i * kRecordSize;
    // The texts of a site of the table's bytes are looked at all at once:
    // every field that ends before the run's first byte that is not
    // printable ASCII is plain ASCII with no look of its own.
    const std::string_view run = TextsInOneRun(view.fields);
    const size_t plain_end = run.empty() ? 0 : platform::PrintableAsciiLength(run);
    for (const Field field : kAllFields) {
      const std::string_view text = view.Text(field);
      const bool in_plain_start =
          !run.empty() && static_cast<size_t>(text.data() - run.data()) + text.size() <= plain_end;
      // Printable ASCII is its own DOS bytes: copied from where it lies.
      const bool ascii = in_plain_start || platform::IsPrintableAscii(text);
      if (!ascii) LongFieldToDos(text, dos);
      const FieldLayout layout = LayoutOf(field);
      // Trailing spaces are what the padding holds anyway; a long text
      // seldom ends in one.
      const std::string_view source = ascii ? text : std::string_view(dos.bytes);
      const std::string_view value =
          source.empty() || source.back() != ' ' ? source : TrimTrailingSpaces(source);
      const bool too_long = value.size() > static_cast<size_t>(layout.width);
      const bool not_in_code_page = !ascii && dos.not_in_code_page;
      if (too_long || not_in_code_page) {
        misfits->push_back({first + i, field, too_long, not_in_code_page});
      }
      std::memcpy(record + layout.offset, value.data(),
                  std::min(value.size(), static_cast<size_t>(layout.width)));
    }
  }
  platform::WipeString(dos.bytes);
}

std::string DescribeMisfit(const LongTable& table, const DosMisfit& misfit) {
  return DescribeMisfit(table.sites[misfit.site].Text(Field::kSiteName), misfit);
}

std::string DescribeMisfit(std::string_view name, const DosMisfit& misfit) {
  std::string line = "site " + std::to_string(misfit.site + 1);
  if (!name.empty()) line += " (" + std::string(name) + ")";
  line += ", " + MessageFieldName(misfit.field) + ": ";
  if (misfit.too_long) {
    line += "longer than " + std::to_string(FieldWidth(misfit.field)) + " characters";
  }
  if (misfit.too_long && misfit.not_in_code_page) line += ", and ";
  if (misfit.not_in_code_page) line += "holds characters code page 437 lacks";
  return line;
}

}  // namespace sites
