#include "sites/long_layout/long_table.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace sites {

namespace {

using platform::ErrorKind;
using platform::Status;

constexpr char kNewerVersion[] = "made by a newer version of Linkvault";

// A number of the layout, least significant byte first. Every view of a
// site reads eight of them: on a little-endian machine a load each, where
// the loop of shifts was some sixty instructions a site.
uint64_t Get(const uint8_t* p, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t value = 0;
    std::memcpy(&value, p, static_cast<size_t>(bytes));
    return value;
  }
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

bool IsControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

// Whether NFC leaves the character as it is wherever it stands: it has no
// decomposition, is no combining mark and is no second half of a composed
// pair (utf8proc's composition table marks those from 0x8000 on). Hangul
// jamo and syllables compose by rule, not by table: they are left to the
// full check. A text of such characters (and of those below U+0300, which
// have no combining marks among them) is NFC as it stands.
bool StaysInNfc(char32_t ch) {
  if (ch >= 0x1100 && ch <= 0x11FF) return false;
  if (ch >= 0xAC00 && ch <= 0xD7A3) return false;
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(ch));
  return property->combining_class == 0 && property->decomp_seqindex == UINT16_MAX &&
         (property->comb_index == UINT16_MAX || property->comb_index < 0x8000);
}

bool IsNfc(std::string_view text) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
  return length >= 0 && static_cast<size_t>(length) == text.size() &&
         std::memcmp(composed, text.data(), text.size()) == 0;
}

// A reader working through the file, each read checked against what is left.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - at_; }
  const uint8_t* Take(size_t n) {
    const uint8_t* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

Status Refused(const std::string& subject, const std::string& why) {
  return Status::Failure(ErrorKind::kRefused, EINVAL, subject + ": " + why);
}

std::string SiteText(size_t index) { return "site " + std::to_string(index + 1); }

std::string FieldName(int field) { return MessageFieldName(static_cast<Field>(field)); }

Status ParseHeader(Reader& in, const std::string& subject, uint32_t* sites, uint32_t* tombstones) {
  if (in.left() < kLongMagic.size() ||
      !std::equal(kLongMagic.begin(), kLongMagic.end(), in.Take(0))) {
    return Refused(subject, "is not in the long-field layout");
  }
  if (in.left() < kLongHeaderSize) return Refused(subject, "is cut short in its header");
  const uint8_t* h = in.Take(kLongHeaderSize);
  const auto version = static_cast<uint16_t>(Get(h + 8, 2));
  if (version > kLongVersion) return Refused(subject, kNewerVersion);
  if (version != kLongVersion) return Refused(subject, "has an unknown layout version");
  if (Get(h + 10, 2) != kFieldCount) return Refused(subject, "has the wrong number of fields");
  for (int f = 0; f < kFieldCount; ++f) {
    if (Get(h + 12 + 2 * f, 2) != kLongFieldLimits[f]) {
      return Refused(subject, "has a limit for " + FieldName(f) + " this version does not keep");
    }
  }
  *sites = static_cast<uint32_t>(Get(h + 24, 4));
  *tombstones = static_cast<uint32_t>(Get(h + 28, 4));
  if (*sites > kMaxLongSites) return Refused(subject, "holds more than 32,767 sites");
  if (*tombstones > kMaxTombstones) return Refused(subject, "holds more than 65,535 tombstones");
  // Every site and tombstone takes its fixed bytes at least: a count the
  // file cannot hold is refused before anything is allocated for it.
  if (in.left() <
      uint64_t{*sites} * kLongSiteFixedSize + uint64_t{*tombstones} * kLongTombstoneSize) {
    return Refused(subject, "is shorter than its counts say");
  }
  return Status();
}

// Whether all `n` bytes are printable ASCII (eight at a time): most sites'
// texts are that throughout, and then each field is valid but for its length.
bool AllPrintableAscii(const uint8_t* p, size_t n) {
  return platform::IsPrintableAscii(std::string_view(reinterpret_cast<const char*>(p), n));
}

// Checks one site's fixed part and texts.
Status CheckSite(Reader& in, size_t index, const std::string& subject) {
  if (in.left() < kLongSiteFixedSize) return Refused(subject, "is cut short in " + SiteText(index));
  const uint8_t* p = in.Take(kLongSiteFixedSize);
  std::array<size_t, kFieldCount> lengths{};
  size_t total = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    lengths[f] = static_cast<size_t>(Get(p + 32 + 2 * f, 2));
    total += lengths[f];
  }
  if (in.left() < total)
    return Refused(subject, SiteText(index) + " runs past the end of the file");
  // Every field that ends before the first byte of the site's texts that
  // is not printable ASCII is plain ASCII with no look of its own.
  const size_t plain_end = platform::PrintableAsciiLength(
      std::string_view(reinterpret_cast<const char*>(in.Take(0)), total));
  size_t offset = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    const auto text =
        std::string_view(reinterpret_cast<const char*>(in.Take(lengths[f])), lengths[f]);
    offset += lengths[f];
    const bool plain =
        offset <= plain_end || AllPrintableAscii(in.Take(0) - lengths[f], lengths[f]);
    const TextFault fault = !plain ? CheckLongText(text, kLongFieldLimits[f])
                            : text.size() > kLongFieldLimits[f] ? TextFault::kTooLong
                                                                : TextFault::kFine;
    if (fault != TextFault::kFine) {
      return Refused(subject, SiteText(index) + ", " + FieldName(f) + ": " +
                                  std::string(TextFaultText(fault)));
    }
  }
  return Status();
}

using IdWords = std::pair<uint64_t, uint64_t>;

IdWords WordsOf(const uint8_t* id) {
  IdWords w;
  std::memcpy(&w.first, id, 8);
  std::memcpy(&w.second, id + 8, 8);
  return w;
}

// Sites and tombstones each take an id of their own. The ids are grouped by
// their first three bytes with a radix sort (a counting pass per byte;
// random ids make a comparison sort cost several times more, and a table's
// random ids seldom share three bytes), and each group of more than one,
// which a hostile file may make as large as it likes, is sorted whole: any
// order finds a repeat.
bool IdsUnique(std::vector<IdWords>& ids) {
  constexpr int kGroupBytes = 3;
  constexpr uint64_t kGroupMask = (uint64_t{1} << (8 * kGroupBytes)) - 1;
  std::vector<IdWords> spare(ids.size());
  for (int b = 0; b < kGroupBytes; ++b) {
    std::array<uint32_t, 257> at{};
    for (const IdWords& w : ids) ++at[((w.first >> (8 * b)) & 0xFF) + 1];
    for (size_t d = 1; d < at.size(); ++d) at[d] += at[d - 1];
    for (const IdWords& w : ids) spare[at[(w.first >> (8 * b)) & 0xFF]++] = w;
    ids.swap(spare);
  }
  for (size_t run = 0; run < ids.size();) {
    size_t end = run + 1;
    const uint64_t group = ids[run].first & kGroupMask;
    while (end < ids.size() && (ids[end].first & kGroupMask) == group) ++end;
    if (end - run > 1) {
      std::sort(ids.begin() + static_cast<std::ptrdiff_t>(run),
                ids.begin() + static_cast<std::ptrdiff_t>(end));
      if (std::adjacent_find(ids.begin() + static_cast<std::ptrdiff_t>(run),
                             ids.begin() + static_cast<std::ptrdiff_t>(end)) !=
          ids.begin() + static_cast<std::ptrdiff_t>(end)) {
        return false;
      }
    }
    run = end;
  }
  return true;
}

Status Index(std::span<const uint8_t> bytes, const std::string& subject,
             std::vector<uint32_t>* starts, size_t* tombstones_at) {
  Reader in(bytes);
  uint32_t site_count = 0;
  uint32_t tombstone_count = 0;
  if (Status s = ParseHeader(in, subject, &site_count, &tombstone_count); !s.ok()) return s;
  starts->resize(site_count);
  for (size_t i = 0; i < site_count; ++i) {
    (*starts)[i] = static_cast<uint32_t>(bytes.size() - in.left());
    if (Status s = CheckSite(in, i, subject); !s.ok()) return s;
  }
  if (in.left() != uint64_t{tombstone_count} * kLongTombstoneSize) {
    return in.left() < uint64_t{tombstone_count} * kLongTombstoneSize
               ? Refused(subject, "is cut short in its tombstones")
               : Refused(subject, "has bytes after its last tombstone");
  }
  *tombstones_at = bytes.size() - in.left();
  std::vector<IdWords> ids;
  ids.reserve(site_count + tombstone_count);
  for (const uint32_t start : *starts) ids.push_back(WordsOf(bytes.data() + start));
  for (size_t t = 0; t < tombstone_count; ++t) {
    ids.push_back(WordsOf(bytes.data() + *tombstones_at + t * kLongTombstoneSize));
  }
  if (!IdsUnique(ids)) return Refused(subject, "uses one site id twice");
  return Status();
}

}  // namespace

std::string MessageFieldName(Field field) {
  const std::string_view label = FieldLabel(field);
  return std::string(label.substr(0, label.size() - 1));
}

bool HasLongMagic(std::span<const uint8_t> start) {
  return start.size() >= kLongMagic.size() &&
         std::equal(kLongMagic.begin(), kLongMagic.end(), start.begin());
}

TextFault CheckLongText(std::string_view text, size_t limit) {
  // Printable ASCII is NFC and one byte a character: most fields are that
  // throughout, and the rest mostly between their other characters, so runs
  // of it are passed over eight bytes at a time.
  size_t characters = 0;
  bool may_change = false;  // whether NFC may change the text (StaysInNfc)
  for (size_t i = 0; i < text.size(); ++characters) {
    const size_t ascii = platform::PrintableAsciiLength(text.substr(i));
    if (ascii > 0) {
      i += ascii;
      characters += ascii - 1;
      continue;
    }
    const std::optional<char32_t> ch = platform::DecodeUtf8(text, i);
    if (!ch) return TextFault::kNotUtf8;
    if (IsControl(*ch)) return TextFault::kControl;
    if (*ch >= 0x300 && !may_change) may_change = !StaysInNfc(*ch);
  }
  if (characters > limit) return TextFault::kTooLong;
  // Below U+0300 there are no combining marks, and what decomposes there
  // composes back as it was.
  if (may_change && !IsNfc(text)) return TextFault::kNotNfc;
  return TextFault::kFine;
}

std::string_view TextFaultText(TextFault fault) {
  switch (fault) {
    case TextFault::kFine: return "is a valid text";
    case TextFault::kNotUtf8: return "is not valid UTF-8";
    case TextFault::kControl: return "holds a control character";
    case TextFault::kNotNfc: return "is not in Unicode normal form C";
    case TextFault::kTooLong: return "is longer than the field's limit";
  }
  return "is not a valid text";
}

Status IndexLongTable(std::span<const uint8_t> bytes, const std::string& subject,
                      std::vector<uint32_t>* starts, size_t* tombstones_at) {
  starts->clear();
  Status indexed = Index(bytes, subject, starts, tombstones_at);
  if (!indexed.ok()) starts->clear();
  return indexed;
}

LongSiteView ViewLongSite(const uint8_t* site) {
  LongSiteView view;
  std::memcpy(view.id.data(), site, view.id.size());
  view.created = static_cast<LongTime>(Get(site + 16, 8));
  view.changed = LongSiteChanged(site);
  const char* text = reinterpret_cast<const char*>(site + kLongSiteFixedSize);
  for (int f = 0; f < kFieldCount; ++f) {
    const auto length = static_cast<size_t>(Get(site + 32 + 2 * f, 2));
    view.fields[f] = std::string_view(text, length);
    text += length;
  }
  return view;
}

LongTime LongSiteChanged(const uint8_t* site) { return static_cast<LongTime>(Get(site + 24, 8)); }

size_t LongSiteSize(const uint8_t* site) {
  size_t size = kLongSiteFixedSize;
  for (int f = 0; f < kFieldCount; ++f) size += static_cast<size_t>(Get(site + 32 + 2 * f, 2));
  return size;
}

std::array<std::string_view, kFieldCount> ViewOf(
    const std::array<std::string, kFieldCount>& fields) {
  std::array<std::string_view, kFieldCount> views;
  for (int f = 0; f < kFieldCount; ++f) views[f] = fields[f];
  return views;
}

LongSiteView ViewOf(const LongSite& site) {
  return {site.id, site.created, site.changed, ViewOf(site.fields)};
}

std::string_view TextsInOneRun(const std::array<std::string_view, kFieldCount>& fields) {
  for (size_t f = 1; f < fields.size(); ++f) {
    if (fields[f].data() != fields[f - 1].data() + fields[f - 1].size()) return {};
  }
  const std::string_view last = fields.back();
  return {fields.front().data(),
          static_cast<size_t>(last.data() - fields.front().data()) + last.size()};
}

LongSite LongSiteFromView(const LongSiteView& view) {
  LongSite site;
  site.id = view.id;
  site.created = view.created;
  site.changed = view.changed;
  for (int f = 0; f < kFieldCount; ++f) site.fields[f].assign(view.fields[f]);
  return site;
}

Status ParseLongTable(std::span<const uint8_t> bytes, const std::string& subject,
                      LongTable* table) {
  *table = LongTable();
  std::vector<uint32_t> starts;
  size_t tombstones_at = 0;
  if (Status s = IndexLongTable(bytes, subject, &starts, &tombstones_at); !s.ok()) return s;
  table->sites.reserve(starts.size());
  for (const uint32_t start : starts) {
    table->sites.push_back(LongSiteFromView(ViewLongSite(bytes.data() + start)));
  }
  const size_t tombstones = (bytes.size() - tombstones_at) / kLongTombstoneSize;
  table->tombstones.reserve(tombstones);
  for (size_t t = 0; t < tombstones; ++t) {
    table->tombstones.push_back(
        DecodeTombstone(bytes.data() + tombstones_at + t * kLongTombstoneSize));
  }
  return Status();
}

namespace {

// The way back of Get: least significant byte first.
uint8_t* Put(uint8_t* p, uint64_t value, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, static_cast<size_t>(bytes));
    return p + bytes;
  }
  for (int i = 0; i < bytes; ++i) *p++ = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
  return p;
}

}  // namespace

void EncodeLongHeader(size_t sites, size_t tombstones, uint8_t* out) {
  std::memcpy(out, kLongMagic.data(), kLongMagic.size());
  uint8_t* p = Put(out + kLongMagic.size(), kLongVersion, 2);
  p = Put(p, kFieldCount, 2);
  for (const uint16_t limit : kLongFieldLimits) p = Put(p, limit, 2);
  p = Put(p, sites, 4);
  Put(p, tombstones, 4);
}

size_t EncodedLongSiteSize(const LongSite& site) {
  size_t size = kLongSiteFixedSize;
  for (const std::string& text : site.fields) size += text.size();
  return size;
}

void EncodeLongSite(const LongSite& site, uint8_t* out) {
  std::memcpy(out, site.id.data(), site.id.size());
  uint8_t* p = Put(out + site.id.size(), static_cast<uint64_t>(site.created), 8);
  p = Put(p, static_cast<uint64_t>(site.changed), 8);
  for (const std::string& text : site.fields) p = Put(p, text.size(), 2);
  // Copied as bytes to bytes, which is one move (std::copy from char to
  // uint8_t goes a byte at a time).
  for (const std::string& text : site.fields) {
    p = std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), text.size(), p);
  }
}

void EncodeTombstone(const Tombstone& tombstone, uint8_t* out) {
  std::memcpy(out, tombstone.id.data(), tombstone.id.size());
  Put(out + tombstone.id.size(), static_cast<uint64_t>(tombstone.deleted), 8);
}

Tombstone DecodeTombstone(const uint8_t* tombstone) {
  Tombstone decoded;
  std::memcpy(decoded.id.data(), tombstone, decoded.id.size());
  decoded.deleted = static_cast<LongTime>(Get(tombstone + 16, 8));
  return decoded;
}

uint64_t LongTableSize(const LongTable& table) {
  uint64_t size = kLongHeaderSize + table.sites.size() * kLongSiteFixedSize +
                  table.tombstones.size() * kLongTombstoneSize;
  for (const LongSite& site : table.sites) {
    for (const std::string& text : site.fields) size += text.size();
  }
  return size;
}

void SerializeLongTable(const LongTable& table, std::string* out) {
  // Sized once and filled through a pointer: appending piece by piece was
  // most of the time.
  out->resize(LongTableSize(table));
  SerializeLongTableInto(table, out->data());
}

void SerializeLongTableInto(const LongTable& table, char* out) {
  auto* p = reinterpret_cast<uint8_t*>(out);
  EncodeLongHeader(table.sites.size(), table.tombstones.size(), p);
  p += kLongHeaderSize;
  for (const LongSite& site : table.sites) {
    EncodeLongSite(site, p);
    p += EncodedLongSiteSize(site);
  }
  for (const Tombstone& tombstone : table.tombstones) {
    EncodeTombstone(tombstone, p);
    p += kLongTombstoneSize;
  }
}

}  // namespace sites
