// The site list's filter: which records have a name, address, type, user
// name or comment (never the password) that contains a text, compared as the
// search compares (site_matcher.h: for a DOS file trailing spaces of the text
// dropped, both sides upper-cased with the seven CP437 letters; for a long
// file both sides case-folded without accents; then a plain substring test).
//
// The table is folded into memory once (at Load, or block by block while
// the caller reads it anyway); each change of the text then looks through
// memory only. A text that contains the previous one looks only among the
// records that matched it, and taking keys back (Backspace) returns to the
// results kept for the shorter text. A view of record numbers: line i of the
// filtered list is record shown()[i - 1].
//
// The work of one text may be bounded (SetText with a budget): the records
// are then decided from the first on, as far as the budget reaches, and
// shown() holds the matches among those; Continue decides more, and until
// complete() the list it gives is the start of the whole answer. Whatever
// the budgets, the records shown once complete are exactly those a filter
// made afresh for the text shows.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sites/site_state.h"

namespace sites {

class SiteFilter {
 public:
  // The fold of the table lives in `memory` (the state's site memory).
  explicit SiteFilter(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : folded_(memory) {}

  // The fold of the table wiped and its memory given back (the idle lock);
  // the text and the shown records stay, and nothing more is decided. Load or Reset before the next
  // SetText.
  void ReleaseFold();

  // Takes a DOS table: records.size() / 192 whole records.
  void Load(std::span<const uint8_t> records);
  // Reads the table of either layout: a DOS file from the data file (a
  // block that cannot be read holds blank records here, which match no
  // text), a long file from the table in memory.
  void Load(SiteState& state);
  Layout layout() const { return layout_; }

  // Loading in steps: Reset to `count` records that match nothing, fold
  // whole records from record `first` on, then Refilter once (until then
  // shown() stays as it was).
  void Reset(int count);
  void FoldRecords(int first, std::span<const uint8_t> records);
  // Site r (1 .. total()) from now on as this site, which is of the layout
  // the filter was loaded with (an edit in a long file).
  void FoldSite(int record, const Site& site);
  // The shown records for the text again, after records were folded; every
  // record decided.
  void Refilter();

  // The text as typed: CP437 for a DOS table, UTF-8 for a long one. The
  // shown records follow at once, or, with a budget (bytes of the fold to
  // look through), as far as it reaches.
  void SetText(std::string_view text);
  void SetText(std::string_view text, size_t budget);
  // Every record decided for the text (always so while it is inactive).
  bool complete() const;
  // Decides more records, about `budget` bytes of the fold's worth.
  void Continue(size_t budget);
  // The records decided so far: matches are final among records 1 .. this.
  int decided() const;
  const std::string& text() const { return text_; }
  // False while the text is empty or only spaces: every record is shown.
  bool active() const { return !needle_.empty(); }

  int total() const { return count_; }
  // Record numbers, ascending. The same vector for the filter's life, so
  // that a list may keep a pointer to it.
  const std::vector<int16_t>& shown() const { return shown_; }
  // The line (1-based) that shows record r, 0 when none does.
  int LineOfRecord(int record) const;
  // The record on line `line`, 0 when there is no such line.
  int RecordOfLine(int line) const;

 private:
  // A folded text and the records that hold it among records 1 .. done.
  // Each step's needle contains the one before, so each step's records are
  // among the step before's as far as that one is done.
  struct Step {
    std::string needle;
    std::vector<int16_t> shown;
    int done = 0;
  };

  // Writes the searched fields of a record, not yet folded, into `slot`
  // (room for the fields at full width); returns the slot's size.
  static size_t CopyRecord(const uint8_t* record, char* slot);
  // Folds records from..last (their bytes from `records` on) onto the end
  // of the fold and sets where their slots end; the slots after them are
  // left to the caller.
  void AppendFolded(int from, int last, const uint8_t* records);
  void LoadLong(const HeldLongTable& table);
  // Record r's slot replaced by `slot` (folded); the slots after it move.
  void ReplaceSlot(int record, std::string_view slot);
  bool Holds(int16_t record, std::string_view needle) const;
  // Decides step `index` further by about `budget` bytes of the fold.
  void Advance(size_t index, size_t budget);
  // The records after step.done up to `last` searched in the fold itself.
  void Scan(Step& step, int last);
  // shown_ made the top step's list again after it grew.
  void ShowTop();

  Layout layout_ = Layout::kDos;
  int count_ = 0;
  std::pmr::string folded_;  // one slot per record, in record order, fields apart (see .cc)
  // Record r's slot is folded_[starts_[r - 1], starts_[r]); count_ + 1 entries.
  std::vector<uint32_t> starts_;
  std::string text_;
  std::string needle_;        // the text folded, trailing spaces dropped
  std::vector<int16_t> all_;  // 1 .. count_
  std::vector<Step> steps_;
  std::vector<int16_t> shown_;  // steps_.back().shown, or all_
};

}  // namespace sites
