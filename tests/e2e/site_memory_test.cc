// The memory of the real program on an encrypted file, seen from outside as
// root sees it: after the idle lock no copy of a site's password is left in
// any of its mappings; and where the system will not lock memory (a small
// `ulimit -l`, without the right to go past it) the program says so once at
// the open and goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/scenario_support.h"
#include "support/common/memory_scan.h"
#include "support/common/sealed_bytes.h"

namespace scenarios {
namespace {

using testing_support::FindInMemory;
using testing_support::kTestPassphrase;
using testing_support::MaskedText;

// "Qz7#kVw!pX9&mR2", masked (memory_scan.h).
const MaskedText kPassword("\x0b\x20\x6d\x79\x31\x0c\x2d\x7b\x2a\x02\x63\x7c\x37\x08\x68");

std::vector<Site> SitesWithThePassword(int n) {
  std::string password(kPassword.size(), ' ');
  kPassword.Reveal(password.data());
  std::vector<Site> sites;
  for (int i = 0; i < n; ++i) {
    sites.push_back({"site " + std::to_string((i * 37) % n), "http://" + std::to_string(i) + ".x",
                     "t", "me", password, "note"});
  }
  return sites;
}

// The program: the one child of the pane's shell.
pid_t ProgramPid(const TmuxSession& tmux) {
  const std::string shell = tmux.Query("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  pid_t pid = 0;
  children >> pid;
  return pid;
}

class SiteMemoryTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    WriteBytes(File("SITES.DAT"), Table(SitesWithThePassword(300)));
    // Sealed by the program itself, with the key settings it asks of a file.
    const std::string encrypt = "cd " + ShellQuote(dir.path()) + " && printf '%s\\n' " +
                                ShellQuote(kTestPassphrase) + " | " + Program() +
                                " --encrypt --passphrase-fd 0 SITES.DAT >/dev/null";
    ASSERT_EQ(std::system(encrypt.c_str()), 0) << encrypt;
  }
  ::testing::AssertionResult Run(const std::string& command) {
    if (!tmux.Start({"/bin/sh", "-c", command + "; echo status=$?; sleep 60"}, dir.path(),
                    {"TERM=xterm-256color", "XDG_CONFIG_HOME=" + UserConfig("")}, 25, 80)) {
      return ::testing::AssertionFailure() << tmux.error();
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Unseal() {
    if (::testing::AssertionResult shown = Shows("This data file is encrypted."); !shown) {
      return shown;
    }
    Type(kTestPassphrase);
    Press("Enter");
    return ::testing::AssertionSuccess();
  }
};

TEST_F(SiteMemoryTest, NoCopyOfAPasswordIsLeftInTheProgramAfterTheIdleLock) {
#if defined(__SANITIZE_ADDRESS__)
  // The program is built with it too: freed blocks are kept aside unwiped
  // and terabytes of shadow are mapped, too many to read.
  GTEST_SKIP() << "the address sanitizer's process is no picture of the program's memory";
#endif
  std::filesystem::create_directories(UserConfig("linkvlt"));
  WriteBytes(UserConfig("linkvlt/LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  ASSERT_TRUE(Run(Program() + " SITES.DAT"));
  ASSERT_TRUE(Unseal());
  ASSERT_TRUE(Shows("Press ESC or CR to continue."));
  Press("Enter");
  Press("s");  // sorted
  ASSERT_TRUE(Shows("Sort Complete!"));
  Press("Enter");
  Press("l");
  ASSERT_TRUE(Shows("Site List"));
  Press("Down");
  Press("Enter");  // a site viewed, its password read
  ASSERT_TRUE(Shows("(R=Reveal)"));
  Press("Escape");
  Press("Escape");
  ASSERT_TRUE(Shows("Main Menu"));
  Press("e");  // exported as CSV
  ASSERT_TRUE(Shows("File name:"));
  Type("OUT.CSV");
  Press("Enter");
  ASSERT_TRUE(Shows("Main Menu"));

  ASSERT_TRUE(tmux.WaitFor("Locked: SITES.DAT", std::chrono::seconds(90))) << tmux.Capture();
  const pid_t pid = ProgramPid(tmux);
  ASSERT_GT(pid, 0);
  uint64_t scanned = 0;
  const std::vector<testing_support::MemoryHit> hits = FindInMemory(pid, kPassword, &scanned);
  EXPECT_GT(scanned, 1u << 20) << "the program's memory could not be read";
  EXPECT_TRUE(hits.empty()) << testing_support::DescribeHits(hits);

  Type(kTestPassphrase);
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 300"));
  Press("M-x");
  EXPECT_TRUE(Shows("status=0"));
}

TEST_F(SiteMemoryTest, AMemoryLockLimitGivesOneNoticeAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer turns mlock into a call that never fails";
#endif
  // A user namespace takes away the right to lock past the limit, which
  // root otherwise has.
  ASSERT_TRUE(Run("unshare -r sh -c 'ulimit -l 64 && exec " + Program() + " SITES.DAT'"));
  ASSERT_TRUE(Unseal());
  ASSERT_TRUE(Shows("Memory not locked (ulimit -l: 64 KiB): sites may reach swap"));
  Press("Enter");
  ASSERT_TRUE(Shows("Press ESC or CR to continue."));
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 300"));
  EXPECT_EQ(tmux.Capture().find("Memory not locked"), std::string::npos);
  Press("M-x");
  EXPECT_TRUE(Shows("status=0"));
}

}  // namespace
}  // namespace scenarios
