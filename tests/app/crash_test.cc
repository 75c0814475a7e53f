// The program stopped dead at every file operation of each data-changing
// command, as by a power cut: a child process runs the whole program on the
// headless back-end and ends (_exit 137) at the k-th operation from the
// command's first key. Afterwards the data file holds the old table or the
// new one, a fresh start opens it with the right count and leaves it alone,
// a work file left behind only ever sits beside the old table, never takes
// its place by itself, and is written over by the next rewrite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/fault_injection.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "support/sites/long_file_records.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Concat;
using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ImportText;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::Without;
using testing_support::WriteBytes;

constexpr char kData[] = "SITES.DAT";
constexpr char kOther[] = "OTHER.DAT";
constexpr char kImportFile[] = "IN.TXT";
constexpr int kCrashStatus = 137;   // the fault plan's default crash
constexpr int kNoCrashStatus = 99;  // the child ran to its end

// Enough records that the rewrites write in more than one piece.
std::vector<SiteFields> Table(int n, const char* prefix) {
  std::vector<SiteFields> sites;
  for (int i = 0; i < n; ++i) {
    char name[32];
    // Descending, so that the table is out of order.
    std::snprintf(name, sizeof name, "%s%04d", prefix, n - i);
    sites.push_back({name, std::string("http://") + name, "type", "user", "pw", "note"});
  }
  return sites;
}

std::vector<SiteFields> Reversed(std::vector<SiteFields> table) {
  return {table.rbegin(), table.rend()};
}

const std::vector<SiteFields> kOld = Table(1500, "site");
const std::vector<SiteFields> kImported = Table(40, "imp");
const std::vector<SiteFields> kOtherTable = Table(3, "other");

class CrashTest : public ProgramTest {
 protected:
  struct Operation {
    const char* name;
    // Keys from the main menu (About box gone); `arm` goes where the
    // command starts.
    std::function<void(tk::HeadlessBackend&, const std::function<void()>& arm)> keys;
    std::vector<SiteFields> new_table;
    bool opens_other = false;  // switches to OTHER.DAT, writes nothing
  };

  static std::vector<Operation> Operations() {
    using B = tk::HeadlessBackend;
    using Arm = std::function<void()>;
    return {
        {"add",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKey('a');
           b.PushText("aaa");
           b.PushKey(tk::kKeyEnter);
         },
         Concat({{"aaa"}}, Reversed(kOld))},
        {"edit",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKey('g');
           b.PushText("2");
           b.PushKeys({tk::kKeyEnter, 'e'});
           b.PushText("edited");
           b.PushKey(tk::kKeyEnter);
         },
         [] {
           std::vector<SiteFields> t = kOld;
           t[1][0] = "edited";
           return t;
         }()},
        {"sort",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKey('s');
         },
         Reversed(kOld)},
        {"delete one",
         [](B& b, const Arm& arm) {
           b.PushKeys({'l', tk::kKeyDown});
           b.PushAction(arm);
           b.PushKeys({tk::kKeyDel, tk::kKeyEnter});
         },
         Without(kOld, {2})},
        {"delete marked",
         [](B& b, const Arm& arm) {
           b.PushKeys({'l', ' ', tk::kKeyDown, tk::kKeyDown, ' '});
           b.PushAction(arm);
           b.PushKeys({tk::kKeyDel, tk::kKeyEnter});
         },
         Without(kOld, {1, 3})},
        {"import append",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKeys({'i', 'a'});
           b.PushText(kImportFile);
           b.PushKey(tk::kKeyEnter);
         },
         Concat(kOld, kImported)},
        {"import replace",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKeys({'i', 'r'});
           b.PushText(kImportFile);
           b.PushKey(tk::kKeyEnter);
         },
         kImported},
        {"open other data file",
         [](B& b, const Arm& arm) {
           b.PushAction(arm);
           b.PushKey('o');
           b.PushText(kOther);
           b.PushKey(tk::kKeyEnter);
         },
         kOld, /*opens_other=*/true},
    };
  }

  // The data file's table as its bytes show it; an encrypted one must stay
  // encrypted, a long-field one must read, and is compared by the records
  // of its sites.
  std::string TableOf(const std::string& bytes) const {
    std::string table = bytes;
    if (sealed_) {
      EXPECT_TRUE(testing_support::LooksSealed(bytes)) << "the encrypted file became plain";
      table = testing_support::UnsealedBytes(bytes).value_or("(does not open)");
    }
    return long_ ? testing_support::RecordsOfLongFile(table) : table;
  }

  void PushPassphraseIfSealed(const std::string& name) {
    if (!sealed_ || name != kData) return;
    backend.PushText(testing_support::kTestPassphrase);
    backend.PushKey(tk::kKeyEnter);
  }

  void LayDownFiles() {
    WriteSites(kOld, kData);
    const std::string table = long_ ? testing_support::LongFileOf(kOld) : TableBytes(kOld);
    if (sealed_ || long_) {
      WriteBytes(dir.File(kData), sealed_ ? testing_support::SealedBytes(table) : table);
    }
    chmod(dir.File(kData).c_str(), 0600);
    WriteSites(kOtherTable, kOther);
    WriteBytes(dir.File(kImportFile), ImportText(kImported));
    WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=OLD.DAT\r\n");
    std::remove(dir.File(platform::kWorkFileName).c_str());
  }

  // The command's keys after the About box, then whatever windows it leaves.
  void PushCommand(const Operation& op, const std::function<void()>& arm) {
    PushPassphraseIfSealed(kData);
    backend.PushKey(tk::kKeyEnter);
    op.keys(backend, arm);
    backend.PushKeys({tk::kKeyEsc, tk::kKeyEsc, tk::kKeyEsc});
  }

  // The file operations the command makes, from its first key to the end.
  uint64_t CountOperations(const Operation& op) {
    LayDownFiles();
    std::optional<platform::FaultPlan> plan;
    uint64_t count = 0;
    PushCommand(op, [&plan] { plan.emplace(); });
    EXPECT_EQ(RunProgram({kData}), 0);
    if (plan) count = plan->count();
    plan.reset();
    while (!backend.script_done()) backend.ReadInput();
    EXPECT_EQ(TableOf(ReadBytes(dir.File(kData))), TableBytes(op.new_table))
        << "the command itself works";
    return count;
  }

  // Runs the program in a child that stops dead at operation k; its exit
  // status, or -1 when it had to be killed.
  int RunCrashingChild(const Operation& op, uint64_t k) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      std::optional<platform::FaultPlan> plan;
      PushCommand(op, [&plan, k] {
        plan.emplace();
        plan->CrashAt(k);
      });
      RunProgram({kData});
      _exit(kNoCrashStatus);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A start on the file as it now is: it opens with the count the file
  // holds, the file is left as it was and a work file a crash left beside
  // it (perhaps the whole table in clear) is gone.
  void ExpectFreshStartWorks(const std::string& name) {
    SCOPED_TRACE(std::string("fresh start on ") + name);
    const std::string before = ReadBytes(dir.File(name));
    const std::string table = name == kData ? TableOf(before) : before;
    tk::Screen shot;
    PushPassphraseIfSealed(name);
    backend.PushKey(tk::kKeyEnter);
    Snapshot(&shot);
    backend.PushKey('x');
    ASSERT_EQ(RunProgram({name}), 0) << errors.str();
    char count[40];
    std::snprintf(count, sizeof count, "Number of sites: %zu ", table.size() / 192);
    EXPECT_NE(shot.ToString().find(count), std::string::npos) << shot.ToString();
    EXPECT_EQ(ReadBytes(dir.File(name)), before);
    EXPECT_FALSE(Exists(dir.File(platform::kWorkFileName)));
  }

  struct Tally {
    int cases = 0;
    int kept_old = 0;
    int got_new = 0;
    int left_work_file = 0;
  };

  void CrashAtEveryStep(const Operation& op, Tally& tally) {
    SCOPED_TRACE(op.name);
    const std::string old_bytes = TableBytes(kOld);
    const std::string new_bytes = TableBytes(op.new_table);
    const uint64_t n = CountOperations(op);
    ASSERT_GT(n, 0u);
    for (uint64_t k = 1; k <= n; ++k) {
      SCOPED_TRACE("crash at " + std::to_string(k) + " of " + std::to_string(n));
      LayDownFiles();
      const std::string laid_down = ReadBytes(dir.File(kData));
      ASSERT_EQ(RunCrashingChild(op, k), kCrashStatus)
          << "the operations run in the same order every time";
      ++tally.cases;
      const std::string data = TableOf(ReadBytes(dir.File(kData)));
      const bool work_left = Exists(dir.File(platform::kWorkFileName));
      const bool work_is_old_file =
          work_left && ReadBytes(dir.File(platform::kWorkFileName)) == laid_down;
      if (sealed_ && work_left) {
        EXPECT_EQ(ReadBytes(dir.File(platform::kWorkFileName)).find("http://site"),
                  std::string::npos)
            << "the work file of an encrypted table was written plain";
      }
      EXPECT_EQ(ReadBytes(dir.File(kOther)), TableBytes(kOtherTable));
      EXPECT_TRUE(data == old_bytes || data == new_bytes)
          << "a mixed or lost table of " << data.size() << " bytes";
      tally.kept_old += data == old_bytes;
      tally.got_new += data == new_bytes && data != old_bytes;
      ExpectFreshStartWorks(kData);
      if (op.opens_other) ExpectFreshStartWorks(kOther);
      if (work_left) {
        ++tally.left_work_file;
        // Before the exchange it is the new table, after it the old one:
        // either way the data file holds a whole table.
        EXPECT_TRUE(data == old_bytes || work_is_old_file)
            << "a new table outlived the exchange as a work file";
        if (data == old_bytes) {
          // The next run of the command, after the start removed the stale
          // work file, gives the new table.
          PushCommand(op, [] {});
          ASSERT_EQ(RunProgram({kData}), 0);
          while (!backend.script_done()) backend.ReadInput();
          EXPECT_EQ(TableOf(ReadBytes(dir.File(kData))), new_bytes);
          EXPECT_EQ(FileMode(dir.File(kData)), 0600);
          EXPECT_FALSE(Exists(dir.File(platform::kWorkFileName)));
        }
      }
      if (HasFailure()) return;
    }
  }

  bool sealed_ = false;  // the data file is encrypted
  bool long_ = false;    // the data file is in the long-field layout
};

TEST_F(CrashTest, ACrashAtAnyStepLeavesTheOldTableOrTheNewOne) {
  Tally tally;
  for (const Operation& op : Operations()) {
    const Tally before = tally;
    CrashAtEveryStep(op, tally);
    std::printf("[ crashes  ] %s: %d cases, %d left a work file\n", op.name,
                tally.cases - before.cases, tally.left_work_file - before.left_work_file);
    if (HasFatalFailure()) return;
  }
  std::printf(
      "[ cases    ] %d crash cases: %d kept the old table, %d the new, %d left a work file\n",
      tally.cases, tally.kept_old, tally.got_new, tally.left_work_file);
  RecordProperty("crash_cases", tally.cases);
  // Otherwise the checks on stale work files above checked nothing.
  EXPECT_GT(tally.left_work_file, 0);
  EXPECT_GT(tally.got_new, 0);
}

TEST_F(CrashTest, AnEncryptedFileIsTheOldSealedTableOrTheNewOneAfterACrash) {
  sealed_ = true;
  Tally tally;
  for (const Operation& op : Operations()) {
    CrashAtEveryStep(op, tally);
    if (HasFatalFailure()) return;
  }
  std::printf(
      "[ cases    ] %d crash cases on an encrypted file: %d kept the old table, %d the new\n",
      tally.cases, tally.kept_old, tally.got_new);
  EXPECT_GT(tally.left_work_file, 0);
  EXPECT_GT(tally.got_new, 0);
}

// A stale work file of any shape (longer than the new table, another mode,
// the wrong bytes) is removed and a fresh one made, so the data file ends up
// exactly the new table, mode 0600.
TEST_F(CrashTest, AStaleWorkFileIsRemovedAndNeverTakesThePlaceOfTheTable) {
  struct Stale {
    const char* what;
    std::string bytes;
    int mode;
  };
  const std::vector<Stale> stale = {
      {"a longer table", TableBytes(Concat(kOld, kOld)), 0644},
      {"a torn record", TableBytes(kImported).substr(0, 1000), 0600},
      {"empty", "", 0666},
  };
  for (const Operation& op : Operations()) {
    if (op.opens_other) continue;
    for (const Stale& s : stale) {
      SCOPED_TRACE(std::string(op.name) + ", stale work file: " + s.what);
      LayDownFiles();
      const std::string work = dir.File(platform::kWorkFileName);
      WriteBytes(work, s.bytes);
      ASSERT_EQ(chmod(work.c_str(), static_cast<mode_t>(s.mode)), 0);
      ExpectFreshStartWorks(kData);
      EXPECT_EQ(ReadBytes(dir.File(kData)), TableBytes(kOld));
      PushCommand(op, [] {});
      ASSERT_EQ(RunProgram({kData}), 0);
      while (!backend.script_done()) backend.ReadInput();
      EXPECT_EQ(ReadBytes(dir.File(kData)), TableBytes(op.new_table));
      EXPECT_EQ(FileMode(dir.File(kData)), 0600);
      EXPECT_FALSE(Exists(work));
    }
  }
}

// The sort, the deletions and the sorted add on a long-field file, plain and
// encrypted, stopped at each of their operations.
TEST_F(CrashTest, ALongFieldFileIsTheOldTableOrTheNewOneAfterACrash) {
  long_ = true;
  for (const bool sealed : {false, true}) {
    sealed_ = sealed;
    Tally tally;
    for (const Operation& op : Operations()) {
      const std::string name = op.name;
      if (name != "add" && name != "sort" && !name.starts_with("delete")) continue;
      CrashAtEveryStep(op, tally);
      if (HasFatalFailure()) return;
    }
    std::printf("[ cases    ] long%s: %d crash cases, %d kept the old table, %d the new\n",
                sealed ? " encrypted" : "", tally.cases, tally.kept_old, tally.got_new);
    EXPECT_GT(tally.got_new, 0);
    EXPECT_GT(tally.kept_old, 0);
  }
}

}  // namespace
