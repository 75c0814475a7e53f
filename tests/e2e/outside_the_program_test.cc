// The installed program among other programs' doings, in a real terminal:
// folders and file names in any script or in bytes that are no UTF-8, a data
// file renamed over or re-linked while the program runs, and a data file
// that is a dangling symbolic link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

namespace fs = std::filesystem;

const Site kAlpha{"alpha", "http://alpha.example", "", "", "", ""};
const Site kBravo{"bravo", "http://bravo.example", "", "", "", ""};
const Site kGnu{"gnu", "", "", "", "", ""};
const Site kKilo{"kilo", "http://kilo.example", "", "", "", ""};
const Site kMike{"mike", "http://mike.example", "", "", "", ""};
const Site kZulu{"zulu", "http://zulu.example", "", "", "", ""};

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class OutsideTest : public ScenarioTest {
 protected:
  // The installed program's own folder (the bin/ entry is a link to it).
  static std::string InstalledFolder() {
    return fs::canonical(installation().program()).parent_path().string();
  }

  // Adds a site named `name` from the main menu.
  void AddSite(const std::string& name) {
    Press("a");
    ASSERT_TRUE(Shows("Site Details"));
    Type(name);
    Press("Enter");
  }
};

// The program copied into a folder whose name CP437 cannot show, started in
// another such folder on a data file named the same way: it finds its help,
// shows the names with '?', opens exactly the files named and makes no other.
TEST_F(OutsideTest, OddFolderAndFileNamesOpenTheFilesTheyName) {
  const std::string program_folder = dir.File("prog \xC5\x82\xE2\x82\xAC \xFF");
  const std::string work = dir.File("\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5 \xFE");
  fs::create_directory(program_folder);
  fs::create_directory(work);
  for (const auto& e : fs::directory_iterator(InstalledFolder())) {
    fs::copy(e.path(), program_folder + "/" + e.path().filename().string());
  }
  const std::string euro = "x\xE2\x82\xACy.dat";  // x€y.dat
  const std::string l_stroke = "\xC5\x82.dat";    // ł.dat
  WriteBytes(work + "/" + euro, Table({kAlpha, kBravo}));
  WriteBytes(work + "/" + l_stroke, Table({kKilo}));

  ASSERT_TRUE(Start(program_folder + "/linkvlt", work, euro));
  EXPECT_TRUE(Shows("Data File: X?Y.DAT"));
  EXPECT_TRUE(Shows("Number of sites: 2"));
  Press("h");
  EXPECT_TRUE(Shows("Linkvault help index. Choose a subject"))
      << "the help file beside the program";
  Press("Escape");
  ASSERT_TRUE(Hides("Help On Linkvault"));

  // The dialog lists this folder: "../", "?.dat" (ł.dat), "x?y.dat".
  Press("o");
  ASSERT_TRUE(Shows("Open New Data File"));
  EXPECT_TRUE(Shows("x?y.dat"));
  tmux.SendKeys({"Tab", "Down", "M-o"});
  ASSERT_TRUE(Shows("Data File: ?.DAT"));
  EXPECT_TRUE(Shows("Number of sites: 1"));
  AddSite("gnu");
  EXPECT_TRUE(Shows("Number of sites: 2"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);

  EXPECT_TRUE(FileHolds(work + "/" + l_stroke, Table({kGnu, kKilo})));
  EXPECT_EQ(ReadBytes(work + "/" + euro), Table({kAlpha, kBravo}));
  EXPECT_EQ(FolderNames(work), (std::vector<std::string>{euro, l_stroke})) << "no other file made";
}

// Another program puts its table under the data file's name while this one
// runs: a sync tool's rename over the name, or a link pointed elsewhere. The
// next change says so, works on that table and keeps all of its sites.
TEST_F(OutsideTest, ATablePutUnderTheNameWhileRunningIsTakenUpNotOverwritten) {
  struct Case {
    const char* what;
    bool linked;  // the data file's name is a symbolic link
  };
  for (const Case& c : {Case{"a new file renamed over the name", false},
                        Case{"the link pointed at another file", true}}) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.File("SITES.DAT");
    fs::remove_all(dir.path() + "/real");
    fs::remove(name);
    fs::create_directory(dir.File("real"));
    if (c.linked) {
      WriteBytes(dir.File("real/ours.dat"), Table({kBravo, kAlpha}));
      fs::create_symlink("real/ours.dat", name);
    } else {
      WriteBytes(name, Table({kBravo, kAlpha}));
    }
    ASSERT_TRUE(Start("SITES.DAT"));
    ASSERT_TRUE(Shows("Number of sites: 2"));

    WriteBytes(dir.File("real/theirs.dat"), Table({kZulu, kMike, kKilo}));
    if (c.linked) {
      fs::create_symlink("real/theirs.dat", dir.File("SITES.new"));
      fs::rename(dir.File("SITES.new"), name);
    } else {
      fs::rename(dir.File("real/theirs.dat"), name);
    }

    Press("a");
    ASSERT_TRUE(Shows("Another program changed the data file"));
    Press("Enter");
    ASSERT_TRUE(Shows("Site Details"));
    Type("gnu");
    Press("Enter");
    EXPECT_TRUE(Shows("Number of sites: 4"));
    Press("x");
    ASSERT_EQ(ExitStatus(), 0);
    tmux.Kill();

    const std::string held = c.linked ? dir.File("real/theirs.dat") : name;
    EXPECT_TRUE(FileHolds(held, Table({kGnu, kKilo, kMike, kZulu})));
    if (c.linked) {
      EXPECT_TRUE(fs::is_symlink(name));
      EXPECT_EQ(ReadBytes(dir.File("real/ours.dat")), Table({kBravo, kAlpha}))
          << "the file the link left is not written";
    }
  }
}

TEST_F(OutsideTest, ADanglingLinkMakesItsTargetAndAnEmptyTargetGoesAtExit) {
  fs::create_directory(dir.File("real"));
  fs::create_symlink("real/target.dat", dir.File("SITES.DAT"));

  ASSERT_TRUE(Start("SITES.DAT"));
  EXPECT_TRUE(Shows("Number of sites: 0"));
  EXPECT_TRUE(PollUntil([&] { return Exists(dir.File("real/target.dat")); }));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  tmux.Kill();
  EXPECT_TRUE(fs::is_symlink(dir.File("SITES.DAT")));
  EXPECT_FALSE(Exists(dir.File("real/target.dat")));

  ASSERT_TRUE(Start("SITES.DAT"));
  AddSite("gnu");
  EXPECT_TRUE(Shows("Number of sites: 1"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("SITES.DAT")));
  EXPECT_EQ(ReadBytes(dir.File("real/target.dat")), Table({kGnu}));
}

// -h and -V answer as --help and --version and make no file of that name.
// An answer that cannot be
// written (a full device) is no success.
TEST_F(OutsideTest, ShortOptionsAnswerAndAFullOutputFails) {
  struct Case {
    std::string arguments;
    int status;
    std::string output_start;  // of standard output, or of standard error
  };
  const std::vector<Case> cases = {
      {"-h", 0, "Usage: linkvlt"},
      {"-V", 0, "linkvlt 1.0\n"},
      {"-h >/dev/full", 1, "linkvlt: cannot write to standard output: No space left on device\n"},
      {"--help >/dev/full", 1, "linkvlt: cannot write to standard output"},
      {"--version >/dev/full", 1, "linkvlt: cannot write to standard output"},
      {"-V sites.dat", 0, "linkvlt 1.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const int status = RunLogged({"sh", "-c",
                                  "cd " + ShellQuote(dir.path()) + " && " + Program() + " " +
                                      c.arguments + " 2>" + ShellQuote(File("errors"))},
                                 File("output"));
    EXPECT_EQ(status, c.status);
    const std::string said = ReadBytes(File(c.status == 0 ? "output" : "errors"));
    EXPECT_EQ(said.substr(0, c.output_start.size()), c.output_start) << said;
    if (c.status == 0) {
      EXPECT_EQ(ReadBytes(File("errors")), "");
    }
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"errors", "output"}))
        << "no data file is made";
  }
}

}  // namespace
}  // namespace scenarios
