// The idle hook of the event wait, on the headless back-end's virtual clock:
// it fires after the idle time without input, not before, counts again from
// each key, never nests inside itself, and the key that was waiting arrives
// after it.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

class IdleHookTest : public ::testing::Test {
 protected:
  IdleHookTest() { toolkit.OpenDesktop(DesktopSettings{}); }

  HeadlessBackend backend;
  Toolkit toolkit{backend};
  std::vector<uint32_t> fired_at;
};

TEST_F(IdleHookTest, FiresOnlyAfterTheIdleTimeAndCountsFromTheLastKey) {
  toolkit.SetIdleHook(100, [&] { fired_at.push_back(backend.Ticks()); });
  const uint32_t start = backend.Ticks();
  backend.PushKey('a', 99);   // just in time: no lock
  backend.PushKey('b', 99);   // counted from 'a': still in time
  backend.PushKey('c', 250);  // waits past the deadline
  EXPECT_EQ(toolkit.ReadInput().key, 'a');
  EXPECT_EQ(toolkit.ReadInput().key, 'b');
  EXPECT_TRUE(fired_at.empty());
  EXPECT_EQ(toolkit.ReadInput().key, 'c');
  // Fired at 'b' + 100 and, counting afresh after the hook, at 'b' + 200.
  ASSERT_EQ(fired_at.size(), 2u);
  EXPECT_EQ(fired_at[0], start + 99 + 99 + 100);
  EXPECT_EQ(fired_at[1], start + 99 + 99 + 200);
  EXPECT_EQ(backend.Ticks(), start + 99 + 99 + 250);
}

TEST_F(IdleHookTest, TheHookMayWaitForInputWithoutFiringAgain) {
  std::vector<int> keys_in_hook;
  toolkit.SetIdleHook(10, [&] {
    fired_at.push_back(backend.Ticks());
    keys_in_hook.push_back(toolkit.ReadInput().key);  // long after its own deadline
  });
  backend.PushKey('x', 500);
  backend.PushKey('y', 1);
  EXPECT_EQ(toolkit.ReadInput().key, 'y');
  EXPECT_EQ(fired_at.size(), 1u);
  EXPECT_EQ(keys_in_hook, std::vector<int>{'x'});
}

TEST_F(IdleHookTest, OffWhenTicksAreZero) {
  toolkit.SetIdleHook(0, [&] { fired_at.push_back(backend.Ticks()); });
  backend.PushKey('a', 100000);
  EXPECT_EQ(toolkit.ReadInput().key, 'a');
  EXPECT_TRUE(fired_at.empty());
}

}  // namespace
}  // namespace tk
