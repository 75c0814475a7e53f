// The search's quick test over a long-field table's sites, beside the
// matcher whose long rules it keeps (site_matcher.h): a look at a site's six
// texts as they lie in the table's bytes, sixteen bytes a compare, that
// rules out most sites before the exact field test runs.
//
// Only a folded search text of ASCII is tested this way. Its fold can then
// lie only within a run of ASCII of a field's fold, and the fold of a field
// is the fold of each of its characters one after the other (case folding
// maps each character on its own; once marks are dropped, what is left
// composes again only among Hangul letters, which fold to no ASCII). A
// character that folds to itself (CharFoldsToItself: no case mapping, no
// canonical decomposition, no mark) is no ASCII, so it breaks the runs just
// as it does in the site's own bytes, where every ASCII letter folds to its
// lower case. A site whose other characters all fold to themselves holds
// the text only where its bytes hold it letter-case aside; a site with any
// other character (an accented letter, "ß", a mark) is a candidate when
// the fold of its texts, character by character, holds the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sites/matching/site_matcher.h"

namespace sites {

// Whether the long fold (platform::CaseFold with marks dropped) of `ch`
// alone is `ch` itself, by utf8proc's properties of it.
bool CharFoldsToItself(char32_t ch);

class LongSiteScan {
 public:
  // Looks for what `matcher` looks for (its needle()); the matcher folds
  // the sites that need it, and must outlive the scan.
  explicit LongSiteScan(const TextMatcher& matcher);

  // Whether the quick test can rule sites out: a non-empty ASCII needle.
  bool usable() const { return usable_; }

  // Whether the site whose six texts lie back to back in `texts` may hold
  // the needle in one of them; always true when the scan is not usable.
  bool MayMatch(std::string_view texts) const;

 private:
  bool PairAt(std::string_view texts, size_t at) const;

  const TextMatcher& matcher_;
  std::string needle_;
  bool usable_ = false;
  char mask0_ = 0, want0_ = 0;  // the needle's first byte: (b | mask) == want
  char mask1_ = 0, want1_ = 0;  // its last byte
};

}  // namespace sites
