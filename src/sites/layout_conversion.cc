#include "sites/layout_conversion.h"

#include <sodium.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/cp437.h"
#include "platform/secure_memory.h"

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

DosField LongFieldToDos(std::string_view text) {
  DosField out;
  // Printable ASCII is the same bytes in both.
  if (platform::IsPrintableAscii(text)) {
    out.bytes.assign(text);
    return out;
  }
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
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
  return out;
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
  if (records.size() % kRecordSize != 0) {
    return Status::Failure(ErrorKind::kRefused, EINVAL,
                           subject + ": its length is not a whole number of 192-byte records");
  }
  const size_t count = records.size() / kRecordSize;
  if (count > kMaxLongSites) {
    return Status::Failure(ErrorKind::kRefused, EFBIG, subject + ": holds more than 32,767 sites");
  }
  if (!platform::CryptoReady()) {
    return Status::Failure(ErrorKind::kSystem, EIO, "No random numbers for the site ids");
  }
  // One draw for every id: a draw may be a system call.
  std::vector<SiteId> ids(count);
  if (count > 0) randombytes_buf(ids.data(), ids.size() * sizeof(SiteId));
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

void LongTableToDos(const LongTable& table, std::string* records, std::vector<DosMisfit>* misfits) {
  records->assign(table.sites.size() * kRecordSize, ' ');
  misfits->clear();
  for (size_t i = 0; i < table.sites.size(); ++i) {
    for (const Field field : kAllFields) {
      DosField dos = LongFieldToDos(table.sites[i].Text(field));
      const FieldLayout layout = LayoutOf(field);
      // Trailing spaces are what the padding holds anyway.
      const std::string_view value = TrimTrailingSpaces(dos.bytes);
      const bool too_long = value.size() > static_cast<size_t>(layout.width);
      if (too_long || dos.not_in_code_page) {
        misfits->push_back({i, field, too_long, dos.not_in_code_page});
      }
      records->replace(i * kRecordSize + static_cast<size_t>(layout.offset),
                       std::min(value.size(), static_cast<size_t>(layout.width)), value.data(),
                       std::min(value.size(), static_cast<size_t>(layout.width)));
    }
  }
}

std::string DescribeMisfit(const LongTable& table, const DosMisfit& misfit) {
  std::string line = "site " + std::to_string(misfit.site + 1);
  const std::string& name = table.sites[misfit.site].Text(Field::kSiteName);
  if (!name.empty()) line += " (" + name + ")";
  line += ", " + MessageFieldName(misfit.field) + ": ";
  if (misfit.too_long) {
    line += "longer than " + std::to_string(FieldWidth(misfit.field)) + " characters";
  }
  if (misfit.too_long && misfit.not_in_code_page) line += ", and ";
  if (misfit.not_in_code_page) line += "holds characters code page 437 lacks";
  return line;
}

}  // namespace sites
