// Memory made ready before a whole-table operation needs it. A sort of a
// large table copies the table and makes its keys in fresh memory; the first
// touch of each fresh page is a page fault, and at 32,767 sites those faults
// cost as much as a third of the sort. Prepare maps the pages and touches
// them in a helper thread (all signals blocked there, so that they still
// reach the program's own thread) while the program starts or waits for a
// key; blocks of a page or more are then taken from them one after another
// and the pages are used again once every block has gone back. Smaller
// blocks, and big ones when the pages are used up or not ready, come from
// the upstream resource.
//
// The pages are kept for the whole run, so they hold the last operation's
// bytes until it runs again: only for a plain file's table, whose text is
// on the disk as it stands (an encrypted table's memory is the locked arena
// of site_memory.h). Not for use from more than one thread at a time (the
// helper thread touches nothing but its own mapping).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>

namespace platform {

class PreparedPages : public std::pmr::memory_resource {
 public:
  explicit PreparedPages(std::pmr::memory_resource* upstream) : upstream_(upstream) {}
  ~PreparedPages() override;
  PreparedPages(const PreparedPages&) = delete;
  PreparedPages& operator=(const PreparedPages&) = delete;

  // Starts making `bytes` ready, unless that many are ready or being made
  // already, or blocks are out (the pages grow at a later call), or they
  // are fewer than one block; fewer pages on the way are given up. Returns at once; the first block
  // asked for waits for the pages if they are not ready yet.
  void Prepare(size_t bytes);
  // Every block from the upstream resource from now on until the next
  // Prepare; the pages go back to the system as soon as no block is out.
  void Release();
  // Waits until the pages being made are ready.
  void WaitUntilReady();
  // Pages ready to be handed out (0 while they are being made).
  size_t ready_bytes() const { return released_ ? 0 : size_; }

  static constexpr size_t kSmallestBlock = 4096;  // a page

 private:
  struct Making;  // shared with the helper thread

  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  // Takes the helper's pages once it is done; waits for it when asked.
  void Collect(bool wait);
  // The helper's pages are not wanted: unmapped now, or by the helper.
  void Abandon();
  void Unmap();

  std::pmr::memory_resource* upstream_;
  std::shared_ptr<Making> making_;
  size_t making_bytes_ = 0;
  uint8_t* start_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;    // bytes handed out from start_ since the pages were last all back
  size_t blocks_ = 0;  // blocks out
  bool released_ = false;
};

}  // namespace platform
