// Every file operation of each data-changing command made to fail in turn,
// once (EIO) and from then on (ENOSPC): the data file must afterwards hold
// the old table or exactly the new one, a failure must have been shown in
// the "Error" window, and the program's state must match the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/sort_sites.h"
#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "platform/fault_injection.h"
#include "platform/record_file.h"
#include "platform/status.h"
#include "platform/work_file.h"
#include "settings/settings_file.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/exchange/import.h"
#include "sites/sort_command.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"
#include "view/delete_sites.h"
#include "view/entry_form.h"

namespace sites {
namespace {

using app::RunSortCommand;
using listing::ExportTextFile;
using listing::ImportTextFile;
using view::DeleteRecords;
using view::EntryRequest;
using view::RunEntryForm;

using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

struct Fault {
  uint64_t k = 0;  // 0: none
  bool from = false;
};

struct Outcome {
  std::string data;
  std::vector<std::string> screens;  // while windows waited for keys
  uint64_t operations = 0;
  uint64_t injected = 0;
};

class RewriteFaultsTest : public testing::SiteOpsTest {
 protected:
  // Keys for the windows an operation may show, each seen only while the
  // operation runs.
  void PushWatchers() {
    for (int i = 0; i < 3; ++i) {
      backend.PushAction([this] {
        if (in_operation_) screens_.push_back(backend.screen().ToString());
      });
      backend.PushKey(tk::kKeyEnter);
    }
  }

  // Starts the fault plan; called by the scenario where counting begins.
  void StartPlan() {
    plan_.emplace();
    if (fault_.k == 0) return;
    if (fault_.from) {
      plan_->FailFrom(fault_.k, ENOSPC);
    } else {
      plan_->FailOnce(fault_.k, EIO);
    }
  }

  Outcome RunFaulted(const std::function<void()>& setup, const std::function<void()>& run,
                     Fault fault) {
    setup();
    fault_ = fault;
    screens_.clear();
    in_operation_ = true;
    Run(run);
    in_operation_ = false;
    Outcome outcome;
    if (plan_) {
      outcome.operations = plan_->count();
      outcome.injected = plan_->faults_injected();
      plan_.reset();
    }
    while (!backend.script_done()) backend.ReadInput();
    outcome.data = DataBytes();
    outcome.screens = screens_;
    return outcome;
  }

  static bool Showed(const Outcome& outcome, const std::string& text) {
    for (const std::string& screen : outcome.screens)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }

  // The program still works on the file that is on the disk: counted,
  // open, locked, and reading what the file holds.
  void ExpectConsistent(const Outcome& outcome) {
    ASSERT_TRUE(state.data_file->is_open());
    EXPECT_EQ(outcome.data.size() % 192, 0u);
    EXPECT_EQ(state.record_count, static_cast<int>(outcome.data.size() / 192));
    EXPECT_EQ(state.marks.count(), state.record_count);
    if (state.record_count > 0) {
      ReadRecord(state, state.record_count);
      EXPECT_EQ(std::string(state.record_buffer.bytes.begin(), state.record_buffer.bytes.end()),
                outcome.data.substr(outcome.data.size() - 192));
    }
    platform::RecordFile other;
    EXPECT_EQ(other.Open(state.data_file_name).kind(), platform::ErrorKind::kInUse);
  }

  struct Scenario {
    const char* name;
    std::function<void()> setup;
    std::function<void()> run;  // calls StartPlan where counting begins
    std::string old_table;
    std::string new_table;
    const char* success_text;  // shown only on success, or nullptr
  };

  // Runs the scenario once without faults, then with each operation failing.
  // Returns the number of faulted runs.
  int Enumerate(const Scenario& s) {
    SCOPED_TRACE(s.name);
    const Outcome clean = RunFaulted(s.setup, s.run, {});
    EXPECT_EQ(clean.data, s.new_table) << "the scenario itself works";
    EXPECT_FALSE(Showed(clean, "Error"));
    EXPECT_GT(clean.operations, 0u);
    int runs = 0;
    for (uint64_t k = 1; k <= clean.operations; ++k) {
      for (const bool from : {false, true}) {
        SCOPED_TRACE((from ? "FailFrom " : "FailOnce ") + std::to_string(k) + " of " +
                     std::to_string(clean.operations));
        const Outcome o = RunFaulted(s.setup, s.run, {k, from});
        ++runs;
        EXPECT_GT(o.injected, 0u) << "the operations run in the same order every time";
        const bool kept_old = o.data == s.old_table;
        const bool got_new = o.data == s.new_table;
        EXPECT_TRUE(kept_old || got_new) << "a mixed or lost table, " << o.data.size() << " bytes";
        EXPECT_EQ(Showed(o, "Error"), kept_old) << "a failure is shown, a success is not";
        if (s.success_text) {
          EXPECT_EQ(Showed(o, s.success_text), got_new);
        }
        ExpectConsistent(o);
        if (HasFatalFailure()) return runs;
      }
    }
    return runs;
  }

  std::optional<platform::FaultPlan> plan_;
  Fault fault_;
  bool in_operation_ = false;
  std::vector<std::string> screens_;
};

// The lines inside the frame of the window on the screen, joined as the
// text they were wrapped from.
std::string WindowText(const std::string& screen) {
  constexpr char kSide = '\xB3';  // the frame's vertical line in CP437
  std::string text;
  size_t at = 0;
  while (at < screen.size()) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    const std::string row = screen.substr(at, end - at);
    at = end + 1;
    const size_t left = row.find(kSide);
    const size_t right = row.rfind(kSide);
    if (left == std::string::npos || right <= left + 1) continue;
    std::string inside = row.substr(left + 1, right - left - 1);
    inside.erase(0, inside.find_first_not_of(' '));
    inside.erase(inside.find_last_not_of(' ') + 1);
    if (inside.empty()) continue;
    if (!text.empty()) text += ' ';
    text += inside;
  }
  return text;
}

std::string SortedBytes(const std::string& table) {
  std::string sorted;
  for (const std::string& record : testing::RecordSet(table)) sorted += record;
  return sorted;
}

TEST_F(RewriteFaultsTest, EveryFailureLeavesTheOldTableOrTheNewOne) {
  const std::vector<SiteFields> six = {{"f"}, {"b"}, {"e"}, {"a"}, {"d"}, {"c"}};
  const std::string six_bytes = TableBytes(six);
  const std::vector<SiteFields> imported = {{"i1", "x"}, {"i2"}, {"i3"}, {"i4"}};
  const std::string import_text =
      "i1\r\nx\r\n\r\n\r\n\r\n\r\ni2\r\n\r\n\r\n\r\n\r\n\r\n"
      "i3\r\n\r\n\r\n\r\n\r\n\r\ni4\r\n";
  // More records than one read block takes.
  const std::vector<SiteFields> many = testing::ScrambledSites(4100);
  const std::string many_bytes = TableBytes(many);

  auto with_backup = [&](const std::vector<SiteFields>& table) {
    return [this, table, import_text] {
      WriteSites(table);
      WriteSettings("[General]\r\nBackups=OLD.DAT\r\n");
      WriteBytes("IN.TXT", import_text);
    };
  };
  auto marked = [&](std::vector<int> numbers) {
    return [this, numbers, with = with_backup(six)] {
      with();
      state.marks.Clear();
      for (int n : numbers) state.marks.Toggle(n);
    };
  };

  std::vector<SiteFields> six_with_import = six;
  six_with_import.insert(six_with_import.end(), imported.begin(), imported.end());
  std::vector<SiteFields> six_with_edit = six;
  six_with_edit[1] = {"changed"};

  const std::vector<Scenario> scenarios = {
      {"sort command", [&] { WriteSites(many); },
       [&] {
         PushWatchers();
         StartPlan();
         RunSortCommand(ui, state);
       },
       many_bytes, SortedBytes(many_bytes), "Sort Complete!"},
      {"deleting marked records", marked({2, 5}),
       [&] {
         StartPlan();
         PushWatchers();
         DeleteRecords(ui, state, 0);
       },
       six_bytes, TableBytes({{"f"}, {"e"}, {"a"}, {"c"}}), nullptr},
      {"deleting one record", marked({}),
       [&] {
         StartPlan();
         PushWatchers();
         DeleteRecords(ui, state, 1);
       },
       six_bytes, TableBytes({{"b"}, {"e"}, {"a"}, {"d"}, {"c"}}), nullptr},
      {"replacing import", with_backup(six),
       [&] {
         StartPlan();
         PushWatchers();
         ImportTextFile(ui, state, "IN.TXT", kImportReplace);
       },
       six_bytes, TableBytes(imported), "Import Complete!"},
      {"appending import", with_backup(six),
       [&] {
         StartPlan();
         PushWatchers();
         ImportTextFile(ui, state, "IN.TXT", kImportAppend);
       },
       six_bytes, TableBytes(six_with_import), "Import Complete!"},
      {"adding a site", [&] { WriteSites(six); },
       [&] {
         backend.PushText("new");
         backend.PushAction([this] { StartPlan(); });  // the form is loaded by now
         backend.PushKey(tk::kKeyEnter);
         PushWatchers();
         RunEntryForm(ui, state, EntryRequest::Add());
       },
       six_bytes, SortedBytes(TableBytes({{"f"}, {"b"}, {"e"}, {"a"}, {"d"}, {"c"}, {"new"}})),
       nullptr},
      {"editing a site", [&] { WriteSites(six); },
       [&] {
         backend.PushText("changed");
         backend.PushAction([this] { StartPlan(); });
         backend.PushKey(tk::kKeyEnter);
         PushWatchers();
         RunEntryForm(ui, state, EntryRequest::Edit(2));
       },
       six_bytes, TableBytes(six_with_edit), nullptr},
  };
  int runs = 0;
  for (const Scenario& s : scenarios) {
    const int n = Enumerate(s);
    std::printf("[ faults   ] %s: %d faulted runs\n", s.name, n);
    runs += n;
  }
  RecordProperty("faulted_runs", runs);
}

TEST_F(RewriteFaultsTest, MarksAreClearedOnlyWhenTheMarkedRecordsWentAway) {
  const std::vector<SiteFields> five = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
  auto setup = [&] {
    WriteSites(five);
    state.marks.Clear();
    state.marks.Toggle(2);
    state.marks.Toggle(4);
  };
  auto run = [&] {
    StartPlan();
    PushWatchers();
    DeleteRecords(ui, state, 0);
  };
  const Outcome clean = RunFaulted(setup, run, {});
  RecordProperty("faulted_runs", static_cast<int>(clean.operations));
  for (uint64_t k = 1; k <= clean.operations; ++k) {
    SCOPED_TRACE(k);
    const Outcome o = RunFaulted(setup, run, {k, true});
    const bool deleted = o.data == TableBytes({{"a"}, {"c"}, {"e"}});
    EXPECT_EQ(state.marks.AnyMarked(), !deleted);
    if (!deleted) {
      EXPECT_TRUE(state.marks.IsMarked(2) && state.marks.IsMarked(4));
    }
  }
}

TEST_F(RewriteFaultsTest, BackupFailuresNeverTouchTheDataFileNorTheOldBackup) {
  const std::vector<SiteFields> table = {{"a"}, {"b"}};
  auto setup = [&] {
    WriteSites(table);
    WriteSettings("[General]\r\nBackups=OLD.DAT\r\n");
    WriteBytes("OLD.DAT", std::string(1000, 'o'));
  };
  auto run = [&] {
    StartPlan();
    platform::IgnoreError(BackupDataFile(state), "a faulted run is judged by the files it leaves");
  };
  const Outcome clean = RunFaulted(setup, run, {});
  ASSERT_EQ(ReadBytes("OLD.DAT"), TableBytes(table));
  RecordProperty("faulted_runs", static_cast<int>(2 * clean.operations));
  uint64_t settings_steps = 0;
  {
    platform::FaultPlan plan;
    settings::ReadSetting(state.settings_files, "General", "Backups");
    settings_steps = plan.count();
  }
  for (uint64_t k = 1; k <= clean.operations; ++k) {
    for (const bool from : {false, true}) {
      SCOPED_TRACE(std::to_string(k) + (from ? " on" : " once"));
      platform::Status status;
      const Outcome o = RunFaulted(setup,
                                   [&] {
                                     StartPlan();
                                     status = BackupDataFile(state);
                                   },
                                   {k, from});
      EXPECT_EQ(o.data, TableBytes(table));
      EXPECT_TRUE(o.screens.empty()) << "the backup leaves the showing to its caller";
      // The old backup stays whole until the new one is complete.
      const std::string backup = ReadBytes("OLD.DAT");
      EXPECT_TRUE(backup == std::string(1000, 'o') || backup == TableBytes(table));
      // A settings file that cannot be read names no backup, as when it is
      // missing; past that every backup not made must say so.
      if (backup != TableBytes(table) && k > settings_steps) {
        EXPECT_FALSE(status.ok()) << "a backup that was not made passed as made";
      }
      ExpectConsistent(o);
    }
  }
}

// The work file is ours, not the user's: a rewrite that fails names the data
// file as the user gave it (as the screen shows names) and keeps the reason.
TEST_F(RewriteFaultsTest, AFailedRewriteNamesTheDataFileAndSaysWhy) {
  state.data_file_name = "caf\xC3\xA9 \xE2\x82\xAC.DAT";
  const std::string shown = "caf\x82 ?.DAT";  // CP437 on the screen
  const std::vector<SiteFields> table = {{"b"}, {"a"}};
  const struct {
    platform::FileOp op;  // its first use in the rewrite fails
    int error;
    bool says_work_file;  // where the reason is the folder's, not the file's
  } cases[] = {
      {platform::FileOp::kOpen, EACCES, true},  {platform::FileOp::kWrite, ENOSPC, false},
      {platform::FileOp::kFlush, EIO, false},   {platform::FileOp::kRename, EXDEV, false},
      {platform::FileOp::kLock, ENOMEM, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::FileOpName(c.op));
    WriteSites(table);
    std::string shot;
    SnapThenPress(&shot);
    {
      platform::FaultPlan plan;
      plan.CountOnly({c.op});
      plan.FailOnce(1, c.error);
      Run([&] { RunSortCommand(ui, state); });
      EXPECT_EQ(plan.faults_injected(), 1u);
    }
    EXPECT_EQ(DataBytes(), TableBytes(table));
    const std::string said = WindowText(shot);
    EXPECT_TRUE(
        Has(said, "Could not save the change: " + shown + ": " + platform::ErrnoText(c.error)))
        << said;
    EXPECT_EQ(Has(said, platform::kWorkFileName), c.says_work_file) << said;
  }
}

TEST_F(RewriteFaultsTest, ExportIsCompleteOrReported) {
  const std::vector<SiteFields> table = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  const std::string complete =
      "a\r\n1\r\n\r\n\r\n\r\n\r\nb\r\n2\r\n\r\n\r\n\r\n\r\n"
      "c\r\n3\r\n\r\n\r\n\r\n\r\n";
  auto setup = [&] {
    WriteSites(table);
    std::remove("OUT.TXT");
  };
  auto run = [&] {
    StartPlan();
    PushWatchers();
    ExportTextFile(ui, state, "OUT.TXT");
  };
  const Outcome clean = RunFaulted(setup, run, {});
  ASSERT_EQ(ReadBytes("OUT.TXT"), complete);
  RecordProperty("faulted_runs", static_cast<int>(2 * clean.operations));
  for (uint64_t k = 1; k <= clean.operations; ++k) {
    for (const bool from : {false, true}) {
      SCOPED_TRACE(std::to_string(k) + (from ? " on" : " once"));
      const Outcome o = RunFaulted(setup, run, {k, from});
      // A failure after the last byte (the close) may be shown over a
      // complete file; an incomplete one is never passed over in silence.
      EXPECT_TRUE(ReadBytes("OUT.TXT") == complete || Showed(o, "could not be exported"));
      EXPECT_EQ(o.data, TableBytes(table));
      ExpectConsistent(o);
    }
  }
}

}  // namespace
}  // namespace sites
