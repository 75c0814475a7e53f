// A site as the screens, the search, the sort, the listings and the exports
// read it, whatever the layout of the data file it came from. The DOS layout
// keeps each field as its code page 437 bytes (192-byte records, fixed
// widths); the long-field layout keeps UTF-8 text of any length up to its
// limits, with an id and two times per site (long_table.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"

namespace sites {

enum class Layout { kDos, kLong };

struct Site {
  Layout layout = Layout::kDos;
  // In record order. DOS: the field's bytes without the trailing spaces that
  // pad it (any byte value; at most the field's width). Long: UTF-8 in NFC,
  // no control characters, within the field's limit.
  std::array<std::string, kFieldCount> fields;
  // Long layout only; zero for a DOS site and for a long site not yet saved
  // (the save gives it a fresh id and its times).
  SiteId id{};
  LongTime created = 0;
  LongTime changed = 0;

  Site() = default;
  explicit Site(Layout l) : layout(l) {}
  Site(const Site&) = default;
  Site(Site&&) noexcept = default;
  // A site may be a sealed file's: its text does not stay behind in freed
  // memory, neither when the site goes nor when another takes its place.
  Site& operator=(const Site& other);
  Site& operator=(Site&& other) noexcept;
  ~Site();

  const std::string& Text(Field field) const { return fields[static_cast<int>(field)]; }
  std::string& Text(Field field) { return fields[static_cast<int>(field)]; }
  // The field as UTF-8, for output that is UTF-8 whatever the layout (the
  // shell, JSON, a long-field file): a DOS field's bytes as their code page
  // 437 glyphs (DosFieldToLong).
  std::string Utf8(Field field) const;
  // True when both SiteName and Address are empty (all spaces in a DOS
  // record): such a site is never saved from the entry form.
  bool BothNameAndAddressEmpty() const;
  // Equal fields (and, for long sites, id and times).
  bool operator==(const Site&) const = default;
};

// A DOS record as a site, and back. ToRecord cuts each field at its DOS
// width (the caller checks first where a cut matters) and pads it with
// spaces; FromRecord then ToRecord gives the bytes back exactly.
Site SiteFromRecord(const SiteRecord& record);
SiteRecord RecordFromSite(const Site& site);

// A long site as a site, and back.
Site SiteFromLong(const LongSite& site);
Site SiteFromLong(const LongSiteView& site);
// The view's texts and id into `site`, whose strings keep their memory.
void AssignLongSite(const LongSiteView& view, Site& site);
LongSite LongFromSite(const Site& site);

// The most a field of the layout holds: the DOS width in bytes, or the long
// limit in characters.
int FieldLimit(Layout layout, Field field);

}  // namespace sites
