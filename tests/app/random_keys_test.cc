// Thousands of random keys and mouse presses into the whole program on the
// headless back-end, from a table of 20 sites. Whatever the user does, the
// program must end with status 0 and leave every data file whole: a run of
// 192-byte records, unlocked, with no work file left behind, and no control
// byte in any record that the table did not hold to begin with (fields take
// only bytes 32 to 255 from the keyboard, and imports drop line ends).
//
// The events are drawn one at a time, each after looking at the screen, so
// that the file dialogs, the save-as form and the print forms get names
// from a small pool instead of random keys: every file the run makes stays
// in the test's folder, and nothing goes to a printer. Exit keys are kept;
// the program is simply started again until the run's events are used up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"
#include "toolkit/screen/screen.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

constexpr size_t kRecord = 192;

// The names the pooled answers use; together with the help file and the
// settings file they are the only files a run may make.
const std::vector<std::string> kDataFiles = {"SITES.DAT", "OTHER.DAT", "NEW.DAT"};
const std::vector<std::string> kImportFiles = {"IN.TXT",   "OUT.TXT",   "GONE.TXT",
                                               "LIST.TXT", "SITES.DAT", "SITES.BAK"};
const std::vector<std::string> kOutputFiles = {"OUT.TXT", "LIST.TXT", "PAGE.HTM"};
const std::set<std::string> kAllowedFiles = {"LINKVLT.HLP", "LINKVLT.INI", "SITES.DAT", "OTHER.DAT",
                                             "NEW.DAT",     "SITES.BAK",   "IN.TXT",    "OUT.TXT",
                                             "LIST.TXT",    "PAGE.HTM"};

std::string Record(const std::vector<std::string>& fields) {
  static constexpr size_t kOffsets[] = {0, 32, 92, 107, 122, 137};
  std::string r(kRecord, ' ');
  for (size_t i = 0; i < fields.size(); ++i) r.replace(kOffsets[i], fields[i].size(), fields[i]);
  return r;
}

// 20 sites in no order, one with control bytes in its fields and one with
// CP437 letters.
std::string FixtureTable() {
  std::string table;
  for (int n = 0; n < 18; ++n) {
    const std::string k = std::to_string((n * 7) % 18);
    table +=
        Record({"site " + k, "http://example.org/" + k, "web", "user" + k, "pw" + k, "note " + k});
  }
  table += Record({std::string("ctl\0\n\x1b", 6), "http://ctl", "", "", std::string("\0", 1)});
  table += Record({"caf\x82 cr\x8cme", "http://caf\x82.example", "food", "\x99", "\xe1", "\xff"});
  return table;
}

std::string ImportFixture() {
  return "imported one\r\nhttp://one\r\nnews\r\nann\r\nsecret\r\nfrom IN.TXT\r\n"
         "imported two\r\nhttp://two\r\n\r\n\r\n\r\n\r\n";
}

// Draws the events. Each step looks at the screen as last shown, pushes the
// next event or pooled answer, and then itself again, until the budget is
// spent; then the script runs out and the session ends.
class Monkey {
 public:
  Monkey(tk::HeadlessBackend& backend, uint32_t seed, int budget)
      : backend_(backend), rng_(seed), budget_(budget) {}

  void Start() { Continue(); }
  bool spent() const { return budget_ <= 0; }
  int events() const { return events_; }
  // The status row as it stood when an exit key was last sent.
  const std::string& status_at_exit_key() const { return status_at_exit_key_; }

 private:
  enum class Screen { kFileDialog, kSaveAs, kPrintDialog, kPrintListing, kOther };

  void Continue() {
    if (budget_ > 0) backend_.PushAction([this] { Step(); });
  }

  bool Shows(const std::string& text) const {
    return backend_.screen().ToString().find(text) != std::string::npos;
  }

  Screen Classify() const {
    if (Shows("Open New Data File") || Shows("Import Which File")) return Screen::kFileDialog;
    if (Shows("Save As") && Shows("File name:")) return Screen::kSaveAs;
    if (Shows("Output file (leave it empty")) return Screen::kPrintDialog;
    if (Shows("Where should the listing go?")) return Screen::kPrintListing;
    return Screen::kOther;
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(Below(static_cast<int>(from.size())))];
  }

  void Key(int key) {
    --budget_;
    ++events_;
    backend_.PushKey(key);
  }
  void Text(const std::string& text) {
    for (const char c : text) Key(static_cast<uint8_t>(c));
  }

  // Typing replaces the field's text (the field has just got the focus),
  // so the answer is exactly the name. Should the form still be there at
  // the next step, the name did not take, and the form is cancelled.
  void Answer(const std::vector<std::string>& pool, Screen screen) {
    if (answered_ == screen || Below(4) == 0) {
      Key(tk::kKeyEsc);
      answered_ = Screen::kOther;
      return;
    }
    Text(Pick(pool));
    Key(tk::kKeyEnter);
    answered_ = screen;
  }

  void Step() {
    const Screen screen = Classify();
    switch (screen) {
      case Screen::kFileDialog:
        Answer(Shows("Open New Data File") ? kDataFiles : kImportFiles, screen);
        break;
      case Screen::kSaveAs: Answer(kOutputFiles, screen); break;
      case Screen::kPrintDialog:
        Key(tk::kKeyEsc);  // a record printout would go to the printer port
        break;
      case Screen::kPrintListing:
        // Text or HTML file, never the printer.
        if (Below(4) == 0) {
          Key(tk::kKeyEsc);
        } else {
          Key(Below(2) ? 't' : 'h');
          Key('o');
        }
        break;
      case Screen::kOther:
        answered_ = Screen::kOther;
        RandomEvent();
        break;
    }
    Continue();
  }

  void RandomEvent() {
    // Menu and button letters of every screen, both cases.
    static const std::vector<char> kLetters = [] {
      const std::string letters = "alfgpuiesohxvmdnyrtcbkwALFGPUIESOHXVMDNYRT";
      return std::vector<char>(letters.begin(), letters.end());
    }();
    static const std::vector<int> kMoves = {tk::kKeyUp,   tk::kKeyDown, tk::kKeyLeft, tk::kKeyRight,
                                            tk::kKeyPgUp, tk::kKeyPgDn, tk::kKeyHome, tk::kKeyEnd,
                                            tk::kKeyIns,  tk::kKeyDel};
    const int roll = Below(100);
    if (roll < 20) {
      const int letter = static_cast<uint8_t>(Pick(kLetters));
      if (letter == 'x' || letter == 'X') NoteExitKey();
      Key(letter);
    } else if (roll < 28) {
      Key(tk::kKeyEnter);
    } else if (roll < 35) {
      Key(tk::kKeyEsc);
    } else if (roll < 40) {
      Key(Below(3) ? tk::kKeyTab : tk::kKeyShiftTab);
    } else if (roll < 54) {
      Key(Pick(kMoves));
    } else if (roll < 57) {
      Key(Below(2) ? tk::kKeyF1 : tk::kKeyF2);
    } else if (roll < 61) {
      Key(tk::kKeySpace);
    } else if (roll < 63) {
      Key(tk::kKeyBackspace);
    } else if (roll < 75) {
      Key(32 + Below(224));  // any printable CP437 byte
    } else if (roll < 80) {
      const int alt = tk::AltKey(static_cast<char>('a' + Below(26)));
      if (alt == tk::AltKey('x')) NoteExitKey();
      Key(alt);
    } else if (roll < 82) {
      Key(1 + Below(31));  // control codes, Ctrl-C and Ctrl-Z among them
    } else if (roll < 92) {
      Click();
    } else if (roll < 97) {
      DoubleClick();
    } else if (roll < 98) {
      --budget_;
      ++events_;
      backend_.PushResize();
    } else {
      Key(tk::kKeyF10 + Below(3));
    }
  }

  void Click() {
    --budget_;
    ++events_;
    last_click_row_ = Below(tk::kScreenRows);
    last_click_col_ = Below(tk::kScreenCols);
    backend_.PushClick(last_click_row_, last_click_col_);
  }

  // The second press waits for a look at the screen: should the first
  // have opened a dialog, a second press on the same cell would be a
  // double click inside it.
  void DoubleClick() {
    Click();
    const int row = last_click_row_;
    const int col = last_click_col_;
    backend_.PushAction([this, row, col] {
      if (Classify() != Screen::kOther || budget_ <= 0) return;
      --budget_;
      ++events_;
      backend_.PushClick(row, col, 1);
    });
  }

  void NoteExitKey() { status_at_exit_key_ = backend_.screen().RowText(tk::kScreenRows - 1); }

  tk::HeadlessBackend& backend_;
  std::mt19937 rng_;
  int budget_;
  int events_ = 0;
  Screen answered_ = Screen::kOther;
  int last_click_row_ = 0;
  int last_click_col_ = 0;
  std::string status_at_exit_key_;
};

// The site count the status row shows for a file, or -1 when it shows
// another file (or none).
int ShownCount(const std::string& status_row, const std::string& file) {
  if (status_row.find("Data File: " + file + " ") == std::string::npos) return -1;
  const size_t at = status_row.find("Number of sites:");
  if (at == std::string::npos) return -1;
  return std::atoi(status_row.c_str() + at + 16);
}

struct Seed {
  uint32_t seed;
  int events;
};

class RandomKeysTest : public ProgramTest, public ::testing::WithParamInterface<Seed> {
 protected:
  void SetUp() override {
    // No print spooler can be found, whatever a run does.
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", dir.path().c_str(), 1);
    WriteBytes(dir.File("SITES.DAT"), FixtureTable());
    WriteBytes(dir.File("IN.TXT"), ImportFixture());
    WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=SITES.BAK\r\n");
    help_ = ReadBytes(dir.File("LINKVLT.HLP"));
    for (int byte = 32; byte < 256; ++byte) allowed_.insert(static_cast<uint8_t>(byte));
    for (const char c : FixtureTable()) allowed_.insert(static_cast<uint8_t>(c));
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // What every run must leave behind.
  void CheckFolder(const Monkey& monkey, bool ended_by_exit_key) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(kAllowedFiles.count(name)) << "unexpected file " << name;
    }
    EXPECT_EQ(ReadBytes(dir.File("LINKVLT.HLP")), help_);
    EXPECT_EQ(ReadBytes(dir.File("IN.TXT")), ImportFixture()) << "an import file is only read";

    for (const std::string name : {"SITES.DAT", "OTHER.DAT", "NEW.DAT", "SITES.BAK"}) {
      SCOPED_TRACE(name);
      if (!Exists(dir.File(name))) {
        // A data file goes only when the run ended on it with no sites.
        const int shown = ShownCount(monkey.status_at_exit_key(), name);
        if (ended_by_exit_key && shown >= 0) {
          EXPECT_EQ(shown, 0);
        }
        continue;
      }
      const std::string bytes = ReadBytes(dir.File(name));
      ASSERT_EQ(bytes.size() % kRecord, 0u) << "a torn record";
      for (size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<uint8_t>(bytes[at]);
        ASSERT_TRUE(allowed_.count(byte))
            << "byte " << int{byte} << " of record " << at / kRecord + 1 << " came from nowhere";
      }
      platform::RecordFile probe;
      EXPECT_TRUE(probe.Open(dir.File(name)).ok()) << "left locked";
    }
  }

  std::set<uint8_t> allowed_;
  std::string help_;
  std::string saved_path_;
};

TEST_P(RandomKeysTest, EveryRunEndsCleanlyWithWholeDataFiles) {
  Monkey monkey(backend, GetParam().seed, GetParam().events);
  int runs = 0;
  while (!monkey.spent()) {
    ++runs;
    SCOPED_TRACE("run " + std::to_string(runs) + " after " + std::to_string(monkey.events()) +
                 " events");
    // After an exit key the next step is still in the script, and the new
    // run starts with it.
    if (backend.script_done()) monkey.Start();
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    CheckFolder(monkey, !backend.script_done());
    if (HasFatalFailure()) return;
  }
  RecordProperty("events", monkey.events());
  RecordProperty("program_runs", runs);
  std::printf("seed %u: %d events in %d runs of the program\n", GetParam().seed, monkey.events(),
              runs);
}

// Found by the random keys: a form opened over the site list did not keep
// clicks away from the list behind it, so a click there woke the list up
// inside the form's own wait; its next command opened another form inside
// that one, and unwinding them crashed. The list is now left alone until
// the form in front of it is done.
class FormOverTheListTest : public ProgramTest {};

TEST_F(FormOverTheListTest, AClickOnTheListBehindItIsIgnored) {
  struct Case {
    const char* form;
    int opens;          // the site list key that opens it
    const char* shown;  // a text the form shows
    int leave;          // a key that closes it again
  } cases[] = {
      {"delete confirmation", tk::kKeyDel, "Delete the selected or marked sites?", 'n'},
      {"entry form", tk::kKeyIns, "Site Details", tk::kKeyEsc},
      {"print form", tk::AltKey('p'), "Where should the listing go?", tk::kKeyEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    WriteBytes(dir.File("SITES.DAT"), FixtureTable());
    backend.PushKeys({tk::kKeyEsc, 'l', c.opens});
    backend.PushClick(2, 40);  // the first line of the list, outside every form
    // Keys the list would act on, were it listening.
    backend.PushKeys({tk::kKeyIns, tk::kKeyDel});
    tk::Screen during, after, back;
    Snapshot(&during);
    backend.PushKey(c.leave);
    Snapshot(&after);
    backend.PushKey(tk::kKeyEsc);  // closes the list
    Snapshot(&back);
    ASSERT_EQ(RunProgram(), 0);
    const auto shows = [](const tk::Screen& screen, const char* text) {
      return screen.ToString().find(text) != std::string::npos;
    };
    EXPECT_TRUE(shows(during, c.shown)) << "the form stays in front\n" << during.ToString();
    EXPECT_TRUE(shows(after, "Site List")) << after.ToString();
    EXPECT_FALSE(shows(after, c.shown)) << after.ToString();
    // Nothing was left open behind the list.
    for (const char* text : {"Site List", "Site Details", "Confirm Delete", c.shown})
      EXPECT_FALSE(shows(back, text)) << text << " is still open\n" << back.ToString();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), FixtureTable());
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest,
                         ::testing::Values(Seed{1, 3000}, Seed{7, 3000}, Seed{1234, 3000},
                                           Seed{99991, 3000}),
                         [](const ::testing::TestParamInfo<Seed>& param) {
                           return "seed" + std::to_string(param.param.seed);
                         });

}  // namespace
