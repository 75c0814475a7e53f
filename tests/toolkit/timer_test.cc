// Timers of the event wait on the headless back-end's virtual clock: when
// they fire, that input restarts idle timers, and that an action may change
// the timers itself.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/screen/headless_backend.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  // Reads input until the script ends.
  void RunScript() {
    try {
      for (;;) toolkit.ReadInput();
    } catch (const SessionEnded&) {
    }
  }
  // Records the clock each time it runs.
  std::function<void()> Record() {
    return [this] { fired_at.push_back(backend.Ticks()); };
  }

  HeadlessBackend backend;
  Toolkit toolkit{backend};
  std::vector<uint32_t> fired_at;
};

TEST_F(TimerTest, OnceFiresWhenItsTimeComesBetweenInputs) {
  const uint32_t start = backend.Ticks();
  // 1000 ms is 18.2 ticks: rounded up to 19.
  toolkit.StartTimer(1000, Record());
  int keys_before_firing = 0;
  backend.PushKey('a', 10);
  backend.PushAction([&] { keys_before_firing = static_cast<int>(fired_at.size()); });
  backend.PushKey('b', 30);  // the clock passes the deadline while waiting for it
  backend.PushKey('c', 30);
  RunScript();
  EXPECT_EQ(keys_before_firing, 0);
  ASSERT_EQ(fired_at.size(), 1u);
  EXPECT_EQ(fired_at[0], start + 19);
}

TEST_F(TimerTest, PauseLetsTheClockRunWithoutInput) {
  const uint32_t start = backend.Ticks();
  toolkit.StartTimer(550, Record());
  backend.PushPause(100);
  RunScript();
  ASSERT_EQ(fired_at.size(), 1u);
  EXPECT_EQ(fired_at[0], start + 10);
}

TEST_F(TimerTest, IdleTimerWaitsForAQuietSpell) {
  const uint32_t start = backend.Ticks();
  toolkit.StartTimer(550, Record(), Toolkit::TimerKind::kIdle);  // 10 ticks
  backend.PushKey('a', 8);
  backend.PushKey('b', 8);
  backend.PushKey('c', 8);
  backend.PushPause(50);
  RunScript();
  ASSERT_EQ(fired_at.size(), 1u);
  EXPECT_EQ(fired_at[0], start + 24 + 10);
}

TEST_F(TimerTest, CancelledTimersDoNotFireAndActionsMayStartTimers) {
  const Toolkit::TimerId cancelled = toolkit.StartTimer(100, Record());
  EXPECT_TRUE(toolkit.TimerPending(cancelled));
  toolkit.CancelTimer(cancelled);
  EXPECT_FALSE(toolkit.TimerPending(cancelled));
  // A chain: each firing starts the next, three in all.
  std::function<void()> chain = [&] {
    fired_at.push_back(backend.Ticks());
    if (fired_at.size() < 3) toolkit.StartTimer(55, chain);
  };
  const uint32_t start = backend.Ticks();
  toolkit.StartTimer(55, chain);
  backend.PushPause(20);
  RunScript();
  EXPECT_EQ(fired_at, (std::vector<uint32_t>{start + 1, start + 2, start + 3}));
}

TEST_F(TimerTest, TwoTimersFireInTheirOrder) {
  std::vector<int> order;
  toolkit.StartTimer(550, [&] { order.push_back(2); });
  toolkit.StartTimer(110, [&] { order.push_back(1); });
  backend.PushPause(30);
  RunScript();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tk
