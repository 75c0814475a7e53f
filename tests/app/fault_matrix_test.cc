// Every data-changing command driven by keys through the whole program, with
// each file operation from the command's first key to the end of the run
// failing in turn: once (EIO), and from then on (ENOSPC). Afterwards the data
// file holds the old table or exactly the new one, a failure that kept the old
// table was shown in the "Error" window (and a success was not reported as a
// failure), and a fresh start on the file shows its count. A failed flush of
// the data is final: the old table stays and nothing flushes it again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
constexpr char kBackup[] = "OLD.DAT";
constexpr char kOutput[] = "OUT.TXT";
constexpr char kOldOutput[] = "the output file as it was\r\n";

const std::vector<SiteFields> kSix = {{"fox", "http://f"}, {"bee", "http://b"},
                                      {"elk", "http://e"}, {"ant", "http://a"},
                                      {"dog", "http://d"}, {"cat", "http://c"}};
const std::vector<SiteFields> kSixSorted = {{"ant", "http://a"}, {"bee", "http://b"},
                                            {"cat", "http://c"}, {"dog", "http://d"},
                                            {"elk", "http://e"}, {"fox", "http://f"}};
const std::vector<SiteFields> kImported = {
    {"imp1", "http://1", "t", "u", "p", "c"}, {"imp2", "http://2"}, {"imp3"}};
const std::vector<SiteFields> kOtherTable = {{"other1", "http://o1"}, {"other2", "http://o2"}};

std::vector<SiteFields> WithName(std::vector<SiteFields> table, size_t n, std::string name) {
  table[n - 1][0] = std::move(name);
  return table;
}

struct Fault {
  enum Kind { kNone, kOnce, kFrom } kind = kNone;
  uint64_t k = 0;
  bool flushes_only = false;  // count only fsyncs
};

struct Outcome {
  int exit_status = -1;
  std::string data;
  std::string other;
  std::vector<std::string> screens;  // every screen a key was read on
  uint64_t operations = 0;
  uint64_t injected = 0;
  std::vector<platform::FileOp> log;
};

class FaultMatrixTest : public ProgramTest {
 protected:
  // The keys a command is driven by; Arm() marks where the command starts
  // and the fault plan with it.
  class Keys {
   public:
    explicit Keys(FaultMatrixTest& t) : t_(t) {}
    Keys& Key(int key) {
      t_.Watch();
      t_.backend.PushKey(key);
      return *this;
    }
    Keys& Text(std::string_view text) {
      for (const char c : text) Key(static_cast<uint8_t>(c));
      return *this;
    }
    Keys& Arm() {
      t_.backend.PushAction([&t = t_] { t.StartPlan(); });
      return *this;
    }

   private:
    FaultMatrixTest& t_;
  };

  struct Operation {
    const char* name;
    std::function<void(Keys&)> keys;  // from the main menu, About box gone
    std::vector<SiteFields> old_table;
    std::vector<SiteFields> new_table;
    bool opens_other = false;  // the command switches to OTHER.DAT
  };

  void Watch() {
    backend.PushAction([this] {
      if (plan_) screens_.push_back(backend.screen().ToString());
    });
  }

  void StartPlan() {
    plan_.emplace();
    if (fault_.flushes_only) plan_->CountOnly({platform::FileOp::kFlush});
    if (fault_.kind == Fault::kOnce) plan_->FailOnce(fault_.k, EIO);
    if (fault_.kind == Fault::kFrom) plan_->FailFrom(fault_.k, ENOSPC);
  }

  // The data file's table as its bytes show it: an encrypted data file must
  // stay encrypted whatever failed; a long-field file must stay one that
  // reads, and is compared by the records of its sites.
  std::string TableOf(const std::string& bytes) const {
    std::string table = bytes;
    if (sealed_) {
      EXPECT_TRUE(testing_support::LooksSealed(bytes)) << "the encrypted file became plain";
      table = testing_support::UnsealedBytes(bytes).value_or("(does not open)");
    }
    return long_ ? testing_support::RecordsOfLongFile(table) : table;
  }

  void LayDownFiles(const Operation& op) {
    WriteSites(op.old_table, kData);
    const std::string table =
        long_ ? testing_support::LongFileOf(op.old_table) : TableBytes(op.old_table);
    if (sealed_ || long_) {
      WriteBytes(dir.File(kData), sealed_ ? testing_support::SealedBytes(table) : table);
    }
    WriteSites(kOtherTable, kOther);
    WriteBytes(dir.File(kImportFile), ImportText(kImported));
    WriteBytes(dir.File("LINKVLT.INI"), std::string("[General]\r\nBackups=") + kBackup + "\r\n");
    std::remove(dir.File(kBackup).c_str());
    std::remove(dir.File(platform::kWorkFileName).c_str());
    WriteBytes(dir.File(kOutput), kOldOutput);
  }

  Outcome RunCommand(const Operation& op, Fault fault) {
    LayDownFiles(op);
    fault_ = fault;
    screens_.clear();
    Keys keys(*this);
    if (sealed_) keys.Text(testing_support::kTestPassphrase).Key(tk::kKeyEnter);
    keys.Key(tk::kKeyEnter);  // the About box
    op.keys(keys);
    // Whatever window the command left waiting, then the session ends and
    // the program shuts down in order.
    for (int i = 0; i < 3; ++i) keys.Key(tk::kKeyEsc);
    Watch();
    Outcome outcome;
    outcome.exit_status = RunProgram({kData});
    // A failed switch to another data file ends the program early.
    while (!backend.script_done()) backend.ReadInput();
    if (plan_) {
      outcome.operations = plan_->count();
      outcome.injected = plan_->faults_injected();
      outcome.log = plan_->log();
      plan_.reset();
    }
    outcome.data = TableOf(ReadBytes(dir.File(kData)));
    outcome.other = ReadBytes(dir.File(kOther));
    outcome.screens = screens_;
    return outcome;
  }

  static bool Showed(const Outcome& o, std::string_view text) {
    for (const std::string& screen : o.screens)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }

  // A later start on the file as it now is: it opens, shows the count the
  // file holds and leaves the bytes alone.
  void ExpectFreshStartWorks(const std::string& name) {
    SCOPED_TRACE(std::string("fresh start on ") + name);
    const std::string before = ReadBytes(dir.File(name));
    const bool sealed = sealed_ && name == kData;
    const std::string table = (sealed || long_) && name == kData ? TableOf(before) : before;
    ASSERT_EQ(table.size() % 192, 0u);
    tk::Screen shot;
    if (sealed) {
      backend.PushText(testing_support::kTestPassphrase);
      backend.PushKey(tk::kKeyEnter);
    }
    backend.PushKey(tk::kKeyEnter);
    Snapshot(&shot);
    backend.PushKey('x');
    ASSERT_EQ(RunProgram({name}), 0) << errors.str();
    char count[40];
    std::snprintf(count, sizeof count, "Number of sites: %zu ", table.size() / 192);
    EXPECT_NE(shot.ToString().find(count), std::string::npos) << shot.ToString();
    EXPECT_EQ(ReadBytes(dir.File(name)), before);
  }

  // Checks one faulted run; true when it kept the old table.
  bool ExpectOldOrNew(const Operation& op, const Outcome& o) {
    const std::string old_bytes = TableBytes(op.old_table);
    const std::string new_bytes = TableBytes(op.new_table);
    EXPECT_GT(o.injected, 0u) << "the operations run in the same order every time";
    EXPECT_EQ(o.other, TableBytes(kOtherTable)) << "the other data file is only ever read";
    bool kept_old;
    if (op.opens_other) {
      EXPECT_EQ(o.data, old_bytes) << "switching files leaves the first one alone";
      kept_old = !Showed(o, "Data File: OTHER.DAT");
    } else {
      kept_old = o.data == old_bytes;
      EXPECT_TRUE(kept_old || o.data == new_bytes)
          << "a mixed or lost table of " << o.data.size() << " bytes";
    }
    EXPECT_EQ(Showed(o, "Error"), kept_old)
        << (kept_old ? "a failure passed over in silence" : "a success reported as a failure");
    EXPECT_EQ(o.exit_status, 0) << errors.str();
    return kept_old;
  }

  // The command clean, then with every operation failing in turn. Returns
  // the number of faulted runs.
  int Enumerate(const Operation& op) {
    SCOPED_TRACE(op.name);
    const Outcome clean = RunCommand(op, {});
    EXPECT_EQ(clean.data, TableBytes(op.opens_other ? op.old_table : op.new_table))
        << "the command itself works";
    EXPECT_FALSE(Showed(clean, "Error"));
    if (op.opens_other) {
      EXPECT_TRUE(Showed(clean, "Data File: OTHER.DAT"));
    }
    EXPECT_GT(clean.operations, 0u);
    int runs = 0;
    for (uint64_t k = 1; k <= clean.operations; ++k) {
      for (const Fault::Kind kind : {Fault::kOnce, Fault::kFrom}) {
        SCOPED_TRACE((kind == Fault::kOnce ? "FailOnce " : "FailFrom ") + std::to_string(k) +
                     " of " + std::to_string(clean.operations) + " (" +
                     platform::FileOpName(clean.log[k - 1]) + ")");
        const Outcome o = RunCommand(op, {kind, k});
        ++runs;
        ExpectOldOrNew(op, o);
        ExpectFreshStartWorks(kData);
        if (op.opens_other) ExpectFreshStartWorks(kOther);
        if (HasFailure()) return runs;
      }
    }
    return runs;
  }

  std::vector<Operation> Operations() {
    return {
        {"add", [](Keys& k) { k.Arm().Key('a').Text("gnu").Key(tk::kKeyEnter); }, kSix,
         Concat(kSixSorted, {{"gnu"}})},
        {"edit",
         [](Keys& k) {
           k.Arm().Key('g').Text("2").Key(tk::kKeyEnter);
           k.Key('e').Text("bat").Key(tk::kKeyEnter);
         },
         kSix, WithName(kSix, 2, "bat")},
        {"sort", [](Keys& k) { k.Arm().Key('s'); }, kSix, kSixSorted},
        {"delete one",
         [](Keys& k) {
           k.Key('l').Key(tk::kKeyDown).Key(tk::kKeyDown);
           k.Arm().Key(tk::kKeyDel).Key(tk::kKeyEnter);
         },
         kSix, Without(kSix, {3})},
        {"delete marked",
         [](Keys& k) {
           k.Key('l').Key(tk::kKeyDown).Key(' ').Key(tk::kKeyDown).Key(tk::kKeyDown).Key(' ');
           k.Arm().Key(tk::kKeyDel).Key(tk::kKeyEnter);
         },
         kSix, Without(kSix, {2, 4})},
        {"import append",
         [](Keys& k) { k.Arm().Key('i').Key('a').Text(kImportFile).Key(tk::kKeyEnter); }, kSix,
         Concat(kSix, kImported)},
        {"import replace",
         [](Keys& k) { k.Arm().Key('i').Key('r').Text(kImportFile).Key(tk::kKeyEnter); }, kSix,
         kImported},
        {"open other data file", [](Keys& k) { k.Arm().Key('o').Text(kOther).Key(tk::kKeyEnter); },
         kSix, kSix, /*opens_other=*/true},
    };
  }

  // The commands that write OUT.TXT and nothing else.
  std::vector<Operation> Outputs() {
    return {
        {"export, replace",
         [](Keys& k) { k.Arm().Key('e').Text(kOutput).Key(tk::kKeyEnter).Key('r'); }, kSix, kSix},
        {"export, append",
         [](Keys& k) { k.Arm().Key('e').Text(kOutput).Key(tk::kKeyEnter).Key('a'); }, kSix, kSix},
        {"text listing",
         [](Keys& k) {
           k.Arm().Key('p').Key('t').Key(tk::kKeyEnter).Text(kOutput).Key(tk::kKeyEnter);
         },
         kSix, kSix},
        {"record printout",
         [](Keys& k) {
           k.Key('l').Key(tk::kKeyEnter).Key('p').Key(tk::kKeyTab).Key(tk::kKeyTab);
           k.Text(kOutput).Arm().Key(tk::kKeyEnter);
         },
         kSix, kSix},
    };
  }

  // The commands that change a long-field file here: the sort, the
  // deletions and the sorted add.
  std::vector<Operation> LongOperations() {
    std::vector<Operation> ops;
    for (Operation& op : Operations()) {
      const std::string name = op.name;
      if (name == "add" || name == "sort" || name.starts_with("delete")) ops.push_back(op);
    }
    return ops;
  }

  std::optional<platform::FaultPlan> plan_;
  bool sealed_ = false;  // the data file is encrypted
  bool long_ = false;    // the data file is in the long-field layout
  Fault fault_;
  std::vector<std::string> screens_;
};

TEST_F(FaultMatrixTest, EveryFailureLeavesTheOldTableOrTheNewOneAndIsShown) {
  int cases = 0;
  for (const Operation& op : Operations()) {
    const int runs = Enumerate(op);
    std::printf("[ faults   ] %s: %d faulted runs\n", op.name, runs);
    cases += runs;
  }
  std::printf("[ cases    ] %d\n", cases);
  RecordProperty("faulted_runs", cases);
}

TEST_F(FaultMatrixTest, AnEncryptedFileHoldsTheOldSealedTableOrTheNewOneNeverPlain) {
  sealed_ = true;
  int cases = 0;
  for (const Operation& op : Operations()) {
    const int runs = Enumerate(op);
    std::printf("[ faults   ] encrypted %s: %d faulted runs\n", op.name, runs);
    cases += runs;
  }
  RecordProperty("faulted_runs", cases);
}

TEST_F(FaultMatrixTest, ALongFieldFileHoldsTheOldTableOrTheNewOnePlainOrEncrypted) {
  long_ = true;
  int cases = 0;
  for (const bool sealed : {false, true}) {
    sealed_ = sealed;
    for (const Operation& op : LongOperations()) {
      const int runs = Enumerate(op);
      std::printf("[ faults   ] long%s %s: %d faulted runs\n", sealed ? " encrypted" : "", op.name,
                  runs);
      cases += runs;
    }
  }
  RecordProperty("faulted_runs", cases);
}

// The same for the files the program writes besides the data file: the
// output holds what it held or exactly the new contents, and only the new
// contents pass without an "Error" window (which may still say that the new
// file is in place but its folder could not be flushed).
TEST_F(FaultMatrixTest, EveryFailureOfAnOutputLeavesTheOldFileOrTheNewOneAndIsShown) {
  int cases = 0;
  for (const Operation& op : Outputs()) {
    SCOPED_TRACE(op.name);
    const Outcome clean = RunCommand(op, {});
    const std::string made = ReadBytes(dir.File(kOutput));
    ASSERT_NE(made, kOldOutput) << "the command itself writes the file";
    ASSERT_FALSE(Showed(clean, "Error"));
    for (uint64_t k = 1; k <= clean.operations; ++k) {
      for (const Fault::Kind kind : {Fault::kOnce, Fault::kFrom}) {
        SCOPED_TRACE((kind == Fault::kOnce ? "FailOnce " : "FailFrom ") + std::to_string(k) +
                     " of " + std::to_string(clean.operations) + " (" +
                     platform::FileOpName(clean.log[k - 1]) + ")");
        const Outcome o = RunCommand(op, {kind, k});
        ++cases;
        const std::string now = ReadBytes(dir.File(kOutput));
        EXPECT_GT(o.injected, 0u);
        EXPECT_TRUE(now == kOldOutput || now == made) << "a cut or mixed output: " << now.size();
        if (now != made) {
          EXPECT_TRUE(Showed(o, "Error")) << "a failure passed over in silence";
        } else if (Showed(o, "Error")) {
          EXPECT_TRUE(Showed(o, "may not survive a crash")) << "a success reported as a failure";
        }
        EXPECT_EQ(o.data, TableBytes(kSix)) << "an output touched the data file";
        // Under lasting faults even the removal fails; the next output
        // clears what is left.
        if (kind == Fault::kOnce) {
          EXPECT_FALSE(Exists(dir.File(platform::kWorkFileName)));
        }
        EXPECT_EQ(o.exit_status, 0) << errors.str();
        if (HasFailure()) return;
      }
    }
  }
  std::printf("[ cases    ] %d\n", cases);
  RecordProperty("faulted_runs", cases);
}

TEST_F(FaultMatrixTest, AFailedFlushIsFinal) {
  int cases = 0;
  for (const Operation& op : Operations()) {
    if (op.opens_other) continue;  // writes nothing
    SCOPED_TRACE(op.name);
    const Outcome clean = RunCommand(op, {Fault::kNone, 0, true});
    ASSERT_EQ(clean.data, TableBytes(op.new_table));
    EXPECT_GT(clean.operations, 0u) << "a saved change is flushed to the disk";
    bool some_kept_old = false;
    for (uint64_t k = 1; k <= clean.operations; ++k) {
      SCOPED_TRACE("flush " + std::to_string(k) + " of " + std::to_string(clean.operations));
      const Outcome o = RunCommand(op, {Fault::kOnce, k, true});
      ++cases;
      const bool kept_old = ExpectOldOrNew(op, o);
      EXPECT_LE(o.operations, clean.operations) << "a failed flush was tried again";
      if (kept_old) {
        some_kept_old = true;
        EXPECT_EQ(o.operations, k) << "something was flushed after the data failed to be";
      }
      ExpectFreshStartWorks(kData);
    }
    EXPECT_TRUE(some_kept_old) << "no flush decided whether the change was saved";
  }
  std::printf("[ cases    ] %d\n", cases);
  RecordProperty("faulted_runs", cases);
}

}  // namespace
