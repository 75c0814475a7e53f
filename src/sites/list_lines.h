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
  ListLines(const std::unique_ptr<platform::RecordStore>& file, const MarkTable& marks)
      : file_(file), marks_(marks) {}

  // Lines 1 .. count from now on, none made yet. Takes no time in the count:
  // the memory of lines made before is reused for the lines made next.
  void Forget(int count);
  // Line n from now on, made.
  void Set(int n, std::string line);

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
  std::vector<std::string> lines_;
  std::vector<char> block_;
  std::string unread_;  // the line of a record that could not be read
};

}  // namespace sites
