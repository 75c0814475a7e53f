// The site list's line table: one line per record, made from the data file
// (a DOS file: sites::ListLine, CP437) or from the table in memory (a long
// file: LongListLine, UTF-8) the first time the list draws it, and kept
// until the table is forgotten. Opening the list over a large table therefore reads
// only the records of the page it shows. A line, once made, reads as it did
// when made: the list forgets the whole table after everything that changes
// records (viewing, adding, deleting) and sets single lines after a mark or
// an edit.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_store.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/long_table.h"
#include "sites/site.h"
#include "sites/site_record.h"

namespace sites {

// The columns of a long site's line, in screen cells, as a DOS line has
// them in bytes.
inline constexpr int kListNameCells = 26;
inline constexpr int kListAddressCells = 50;

// The site list's line for a long site, in UTF-8: "*" when marked, the
// record number with its sign character and one space as in a DOS line,
// then the name in 26 cells and the address in at most 50, each laid out
// as the screen lays out text (wide characters take two cells, marks stay
// with their character) and cut, when longer, at a whole character with
// the cut mark '►' in its last cell. The address is not padded, so that a
// list narrower than the line can tell a cut line from a short one.
void SetLongListLine(const std::array<std::string, kFieldCount>& fields, int record_number,
                     bool marked, std::pmr::string& line);
std::string LongListLine(const std::array<std::string, kFieldCount>& fields, int record_number,
                         bool marked);

class ListLines {
 public:
  // `file` is the state's data file, whichever store it holds at the time
  // (another file opened in the run is another store); `layout` and
  // `long_table` the state's, read at each line made: a long file's lines
  // come from its table in memory.
  // The lines and the records read for them live in `memory` (the state's
  // site memory: locked and wiped for an encrypted file).
  ListLines(const std::unique_ptr<platform::RecordStore>& file, const MarkTable& marks,
            std::pmr::memory_resource* memory, const Layout& layout,
            const HeldLongTable& long_table)
      : file_(file),
        marks_(marks),
        layout_(layout),
        long_table_(long_table),
        lines_(memory),
        block_(memory),
        unread_(memory) {}

  // Lines 1 .. count from now on, none made yet. Takes no time in the count:
  // the memory of lines made before is reused for the lines made next.
  void Forget(int count);
  // Line n from now on, made from this record (a DOS file) or this site
  // (either layout: the file's).
  void Set(int n, const SiteRecord& record);
  void Set(int n, const Site& site);
  // True when the lines are UTF-8 (a long file's), CP437 otherwise.
  bool utf8() const { return layout_ == Layout::kLong; }
  // Line n from now on: "*" before its line as it stands, without its
  // trailing spaces (a site just marked; the record is not read again).
  void SetMarked(int n);
  // Every line and the records read for them wiped and their memory given
  // back (the idle lock, a change of data file); lines 1 .. count, none made.
  void Release(int count);

  int LineCount() const { return count_; }
  // Another value after each Forget: what was read from the table before
  // can tell that it may no longer be the table (one taken up from another
  // program forgets the lines too).
  uint32_t generation() const { return generation_; }
  // Line n, made now if it has not been. The records around n are read in
  // one block and their lines made too, as the list draws a page at a time.
  // A record that cannot be read gives a line with its number and blanks,
  // which is not kept, so that the next draw tries again.
  std::string_view Line(int n);
  // The same, a line not yet made made alone: a filtered list's lines lie
  // far apart, so the lines after n are of no use to it.
  std::string_view LineAlone(int n);

 private:
  bool Made(int n) const {
    return static_cast<size_t>(n) < made_in_.size() &&
           made_in_[static_cast<size_t>(n)] == generation_;
  }
  void Grow();
  // Lines n .. n + records - 1 made, those not made yet.
  void MakeFrom(int n, int records);
  void MakeLongFrom(int n, int records);
  std::string_view MadeLine(int n, int records);

  const std::unique_ptr<platform::RecordStore>& file_;
  const MarkTable& marks_;
  const Layout& layout_;
  const HeldLongTable& long_table_;
  int count_ = 0;
  // Line n is made when made_in_[n] holds the current generation: forgetting
  // the table is one step, whatever its size.
  uint32_t generation_ = 1;
  std::vector<uint32_t> made_in_;
  std::pmr::vector<std::pmr::string> lines_;
  std::pmr::vector<char> block_;
  std::pmr::string unread_;  // the line of a record that could not be read
};

}  // namespace sites
