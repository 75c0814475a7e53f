// The site list's line table: one line per record (sites::ListLine), made
// from the data file the first time the list draws it, and kept until the
// table is forgotten. Opening the list over a large table therefore reads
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
#include "sites/site_record.h"

namespace sites {

class ListLines {
 public:
  // `file` is the state's data file, whichever store it holds at the time
  // (another file opened in the run is another store).
  // The lines and the records read for them live in `memory` (the state's
  // site memory: locked and wiped for an encrypted file).
  ListLines(const std::unique_ptr<platform::RecordStore>& file, const MarkTable& marks,
            std::pmr::memory_resource* memory)
      : file_(file), marks_(marks), lines_(memory), block_(memory), unread_(memory) {}

  // Lines 1 .. count from now on, none made yet. Takes no time in the count:
  // the memory of lines made before is reused for the lines made next.
  void Forget(int count);
  // Line n from now on, made from this record.
  void Set(int n, const SiteRecord& record);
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

 private:
  bool Made(int n) const {
    return static_cast<size_t>(n) < made_in_.size() &&
           made_in_[static_cast<size_t>(n)] == generation_;
  }
  void Grow();
  void MakeFrom(int n);

  const std::unique_ptr<platform::RecordStore>& file_;
  const MarkTable& marks_;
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
