#include "sites/exchange/imported_fields.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "sites/long_layout/layout_conversion.h"

namespace sites {

namespace {

uint8_t Bit(Field field) { return static_cast<uint8_t>(1u << static_cast<int>(field)); }

// The code points wiped before they are let go: the text may be a sealed
// file's password.
struct WipedChars {
  std::u32string chars;
  ~WipedChars() { platform::WipeMemory(chars.data(), chars.size() * sizeof(char32_t)); }
};

// Cuts `chars` to at most `limit` code points, at the last grapheme boundary
// within them where there is one, and without the spaces the cut leaves at
// its end (an import drops trailing spaces, so a field never ends in one).
// True when it cut.
bool CutToLimit(std::u32string& chars, size_t limit) {
  if (chars.size() <= limit) return false;
  const std::vector<size_t> starts = platform::GraphemeBoundaries(chars);
  size_t keep = limit;
  const auto after = std::upper_bound(starts.begin(), starts.end(), limit);
  if (after != starts.begin() && *(after - 1) > 0) keep = *(after - 1);
  while (keep > 0 && chars[keep - 1] == U' ') --keep;
  platform::WipeMemory(chars.data() + keep, (chars.size() - keep) * sizeof(char32_t));
  chars.resize(keep);
  return true;
}

}  // namespace

ImportedFields::~ImportedFields() {
  platform::WipeString(name_);
  platform::WipeString(converted_);
}

void ImportedFields::Store(SiteRecord& site, Field field, std::string_view text,
                           bool changed_before) {
  text = TrimTrailingSpaces(text);
  if (field == Field::kSiteName) {
    name_kept_ = true;
    if (utf8_) {
      name_.assign(text);
    } else {
      name_ = DosFieldToLong(text);
    }
  }
  bool changed = changed_before;
  if (changed) ++tally_.changed_fields;
  if (utf8_) {
    converted_.clear();
    size_t replaced = 0;
    // The pictures of CR, LF and Ctrl-Z (the note, the box, the arrow) would
    // become line ends and an end of file in every DOS export of the site.
    platform::AppendUtf8AsCp437(text, converted_, &replaced, "\r\n\x1A");
    if (replaced != 0) {
      if (!changed) ++tally_.changed_fields;
      misfits_.lost |= Bit(field);
    }
    changed = changed || replaced != 0;
    text = converted_;
  }
  // A CSV or bookmarks file may hold the byte itself: a Ctrl-Z would end
  // every DOS export of the site there, losing the sites after it. (Their
  // readers make CR and LF spaces; a text file's lines hold neither.)
  if (text.find('\x1A') != std::string_view::npos) {
    if (text.data() != converted_.data()) converted_.assign(text);
    std::replace(converted_.begin(), converted_.end(), '\x1A', '?');
    text = converted_;
    if (!changed) ++tally_.changed_fields;
  }
  if (text.size() > static_cast<size_t>(FieldWidth(field))) {
    site_cut_ = true;
    misfits_.cut |= Bit(field);
  }
  site.StoreField(field, text);
}

namespace {

// Whether a UTF-8 text goes into a long field as it is: valid, in NFC,
// within the limit, and holding no character the import turns into "?"
// (the controls, and the line and paragraph separators, which the layout
// itself would take). Most texts with more than ASCII are that; only the
// others are decoded, composed and cut.
bool TakenAsItIs(std::string_view text, size_t limit) {
  return CheckLongText(text, limit) == TextFault::kFine &&
         text.find("\xE2\x80\xA8") == std::string_view::npos &&
         text.find("\xE2\x80\xA9") == std::string_view::npos;
}

}  // namespace

void ImportedFields::Store(LongSite& site, Field field, std::string_view text,
                           bool changed_before) {
  text = TrimTrailingSpaces(text);
  std::string& out = site.Text(field);
  platform::WipeString(out);
  const size_t limit = LongFieldLimit(field);
  bool changed = changed_before;
  bool cut = false;
  if (!utf8_) {
    // Glyphs only: no control, nothing to compose.
    out = DosFieldToLong(text);
    if (out.size() > limit) {
      WipedChars chars{platform::DecodeUtf8(out)};
      cut = CutToLimit(chars.chars, limit);
      if (cut) {
        platform::WipeString(out);
        out = platform::EncodeUtf8(chars.chars);
      }
    }
  } else if (platform::IsPrintableAscii(text) && text.size() <= limit) {
    out.assign(text);
  } else if (TakenAsItIs(text, limit)) {
    out.assign(text);
  } else {
    WipedChars decoded{platform::DecodeUtf8(text)};
    for (char32_t& ch : decoded.chars) {
      if (platform::IsControlChar(ch)) {
        ch = U'?';
        changed = true;
      }
    }
    WipedChars composed{platform::NormalizeNfc(decoded.chars)};
    cut = CutToLimit(composed.chars, limit);
    out = platform::EncodeUtf8(composed.chars);
  }
  if (changed) ++tally_.changed_fields;
  if (cut) site_cut_ = true;
}

void ImportedFields::EndSite() {
  if (site_cut_) ++tally_.cut_sites;
  site_cut_ = false;
  last_misfits_ = misfits_;
  misfits_ = {};
  last_name_kept_ = name_kept_;
  name_kept_ = false;
}

std::string ImportedFields::LastName(const SiteRecord& site) const {
  if (last_name_kept_) return name_;
  return DosFieldToLong(site.FieldView(Field::kSiteName));
}

}  // namespace sites
