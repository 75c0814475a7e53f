// The one case-blind text test of the search and of the site list's filter:
// both sides are folded alike, then a plain substring test. How a text folds
// depends on the layout it comes from:
//
//  - DOS (code page 437 bytes): trailing spaces dropped, a-z and the seven
//    lower-case letters code page 437 also has in upper case upper-cased,
//    every other byte kept as it is. Exactly the old rules, byte for byte.
//  - Long (UTF-8 in NFC): full Unicode case folding with accents dropped
//    (platform::CaseFold with strip_marks), so "ÉCOLE" finds "école",
//    "STRASSE" finds "Straße", and text typed in NFD finds stored NFC. The
//    search text's trailing spaces are dropped as in the DOS rules.
//
// UTF-8 folds to UTF-8, so a byte-wise substring test finds only whole
// characters; a control character never appears in either side, so a 0
// byte may separate fields in a folded table (site_filter.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

#include "sites/site.h"

namespace sites {

// Upper-cases DOS text in place, exactly as platform::UpperCp437 does, a
// word at a time for the common ASCII case.
void FoldDosInPlace(char* text, size_t size);

// Appends the folded form of one long field (UTF-8) to `out`. An ASCII
// text folds without a library call: its fold is its lower case, made
// eight bytes at a time; any other text goes whole through the library.
void AppendLongFold(std::string_view utf8, std::pmr::string& out);
void AppendLongFold(std::string_view utf8, std::string& out);

// The folded form of a search or filter text of the layout, its trailing
// spaces dropped: what is looked for.
std::string FoldedNeedle(Layout layout, std::string_view text);

// A text to look for, folded once, tested against any number of fields.
class TextMatcher {
 public:
  // The fold of each field tested is made in one buffer from `memory` (the
  // site memory of a sealed file, so that it is locked), wiped at the end.
  TextMatcher(Layout layout, std::string_view text,
              std::pmr::memory_resource* memory = std::pmr::new_delete_resource());
  TextMatcher(const TextMatcher&) = delete;
  TextMatcher& operator=(const TextMatcher&) = delete;
  // The folded copies may be a sealed file's text.
  ~TextMatcher();

  Layout layout() const { return layout_; }
  // Folded, trailing spaces dropped; empty when the text was only spaces.
  const std::string& needle() const { return needle_; }
  // Whether `field` (a field's text as the layout keeps it: DOS bytes with
  // or without their padding, or long UTF-8) holds the text. An empty
  // needle is held by every field.
  bool FoundIn(std::string_view field) const;
  // Whether any of `fields` (a long site's, or a DOS site's texts) but the
  // password holds the text.
  bool FoundInAnyButPassword(const std::array<std::string_view, kFieldCount>& fields) const;
  // For an ASCII needle: whether the fold of `texts` (a site's texts back to
  // back) holds it, made character by character (long_site_scan.h); when it
  // does not, no field of the site holds it. True for any other needle.
  bool FoldOfRunHolds(std::string_view texts) const;

 private:
  // The long fold of `field` appended to folded_ with room for one byte
  // more; wide_ set when it was not ASCII.
  void AppendFolded(std::string_view field) const;
  // For an ASCII needle: the fold of each character of `field` in turn
  // (long_site_scan.h tells why that finds what the whole fold finds).
  void AppendCharFolds(std::string_view field) const;
  bool FoldedHoldsNeedle() const;

  // The folds of the characters last met that do not fold to themselves.
  struct CachedFold {
    char32_t ch = 0;  // none: 0 is no character a field holds
    uint8_t size = 0;
    std::array<char, 11> bytes{};
  };

  Layout layout_;
  std::string needle_;
  bool ascii_needle_ = true;
  mutable std::pmr::string folded_;  // the fields last tested, folded
  mutable bool wide_ = false;        // whether folded_ holds more than ASCII
  mutable std::array<CachedFold, 64> char_folds_{};
};

}  // namespace sites
