// The command line for scripts on the real executable, as a shell, a
// launcher or a cron job runs it: what each option prints, its exit status
// (0 done, 1 not found, 2 refused), its messages on standard error, the JSON
// read back by a JSON parser, the files each change leaves (DOS records byte
// for byte, long-field tables parsed back, sealed files opened with
// --passphrase-fd), the clipboard filled and cleared through a stand-in copy
// tool, and the file held by the full-screen program in tmux.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "e2e/scenario_support.h"
#include "platform/sealed_file.h"
#include "sites/long_layout/long_table.h"

namespace scenarios {
namespace {

using testing_support::ShellQuote;

// Café and a record with the DOS glyph bytes of é (0x82) and ü (0x81).
const Site kCafe{"Caf\x82", "http://cafe.example", "food", "cara", "pw-cafe", "espresso"};
const Site kGithub{"GitHub", "https://github.com", "code", "anna", "pw-github", "work account"};
const Site kGitlab{"Gitlab", "https://gitlab.com", "code", "bert", "pw-gitlab", "m\x81nchen"};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A command run by /bin/sh in `folder` (shell text: the caller quotes), with
// `input` on its standard input and no settings of the user's.
Result Shell(const TempDir& folder, const std::string& command, const std::string& input) {
  WriteBytes(folder.File(".in"), input);
  const std::string line = "cd " + ShellQuote(folder.path()) + " && XDG_CONFIG_HOME=/nonexistent " +
                           command + " <.in >.out 2>.err";
  Result r;
  const int status = std::system(line.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadBytes(folder.File(".out"));
  r.err = ReadBytes(folder.File(".err"));
  return r;
}

// The program so, `env` words put before it.
Result Linkvlt(const TempDir& folder, const std::string& arguments, const std::string& input = "",
               const std::string& env = "") {
  return Shell(folder, env + " " + ShellQuote(LV_EXE) + " " + arguments, input);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(dir.File("S.DAT"), Table({kCafe, kGithub, kGitlab})); }
  Result Run(const std::string& arguments, const std::string& input = "",
             const std::string& env = "") {
    return Linkvlt(dir, arguments, input, env);
  }
  TempDir dir;
};

TEST_F(CommandLineTest, FindListAndShowPrintUtf8AndSayFoundOrNot) {
  struct Case {
    std::string arguments;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"--list S.DAT", 0,
       Lines({"1\tCaf\u00e9\thttp://cafe.example\tcara", "2\tGitHub\thttps://github.com\tanna",
              "3\tGitlab\thttps://gitlab.com\tbert"})},
      // Case-blind over every field but the password; the DOS search's fold
      // takes the accented capitals to their letters.
      {"--find GIT S.DAT", 0,
       Lines({"2\tGitHub\thttps://github.com\tanna", "3\tGitlab\thttps://gitlab.com\tbert"})},
      {"--find CAF\u00c9 S.DAT", 0, Lines({"1\tCaf\u00e9\thttp://cafe.example\tcara"})},
      {"--find M\u00dcNCHEN S.DAT", 0, Lines({"3\tGitlab\thttps://gitlab.com\tbert"})},
      {"--find pw-git S.DAT", 1, ""},
      {"--find \u6f22 S.DAT", 1, ""},
      {"--show 3 S.DAT", 0,
       Lines({"Number:       3", "Name Of Site: Gitlab", "Address:      https://gitlab.com",
              "Type Of Site: code", "Username:     bert", "Comment:      m\u00fcnchen"})},
      // A whole name first, then a part of one; the password only when asked,
      // exactly, with no line end on a pipe.
      {"--show github --field password S.DAT", 0, "pw-github"},
      {"--show lab --field user S.DAT", 0, "bert"},
      {"--show caf\u00e9 --field name S.DAT", 0, "Caf\u00e9"},
      {"--show 4 S.DAT", 1, ""},
      {"--show nothing S.DAT", 1, ""},
      {"--show git S.DAT", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.empty(), c.status == 0) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err.rfind("linkvlt: S.DAT: ", 0), 0u) << r.err;
    }
  }
  // A name that fits several sites lists them for the user to choose.
  const Result several = Run("--show git S.DAT");
  EXPECT_NE(several.err.find("\"git\" names 2 sites"), std::string::npos) << several.err;
  EXPECT_NE(several.err.find("2\tGitHub\thttps://github.com\tanna\n3\tGitlab"), std::string::npos)
      << several.err;
  // Nothing changed and nothing made beside the file.
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), Table({kCafe, kGithub, kGitlab}));

  // Fields at their full width touch: a text is found within one field,
  // never across two, nor in the password beside the comment.
  const Site full{std::string(30, 'n') + "ZZ", "YYaddress", "t", "u",
                  std::string(13, 'p') + "QQ", "RRcomment"};
  WriteBytes(dir.File("F.DAT"), Table({full}));
  for (const char* text : {"ZZYY", "QQRR", "QQ", "nZZ Y"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Run(std::string("--find '") + text + "' F.DAT").status, 1);
  }
  EXPECT_EQ(Run("--find nzz F.DAT").status, 0);
  EXPECT_EQ(Run("--find rrc F.DAT").status, 0);
}

TEST_F(CommandLineTest, UsageErrorsAndMissingFilesAreRefusedWithTheReason) {
  struct Case {
    std::string arguments;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"--show", "--show needs a site"},
      {"--find a --list S.DAT", "only one of --find"},
      {"--add --json S.DAT", "--json goes with --find, --list or --show"},
      {"--show 1 --field colour S.DAT", "--field needs one of"},
      {"--list --name x S.DAT", "go with --add or --edit"},
      {"--show 1 --yes S.DAT", "--yes goes with --delete"},
      {"--list --encrypt S.DAT", "take no other command"},
      {"--list MISSING.DAT", "MISSING.DAT: no such data file"},
      {"--edit 1 S.DAT", "--edit needs a field to change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = Run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // A read never makes the file it was given.
  EXPECT_FALSE(Exists(dir.File("MISSING.DAT")));
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), Table({kCafe, kGithub, kGitlab}));
}

TEST_F(CommandLineTest, JsonReadsBackWithAJsonParser) {
  const Result list = Run("--list --json S.DAT");
  ASSERT_EQ(list.status, 0) << list.err;
  const nlohmann::json all = nlohmann::json::parse(list.out);
  EXPECT_EQ(all["file"], "S.DAT");
  ASSERT_EQ(all["sites"].size(), 3u);
  EXPECT_EQ(all["sites"][0]["number"], 1);
  EXPECT_EQ(all["sites"][0]["name"], "Caf\u00e9");
  EXPECT_EQ(all["sites"][2]["comment"], "m\u00fcnchen");
  for (const auto& site : all["sites"]) EXPECT_FALSE(site.contains("password")) << site;

  const Result found = Run("--find espresso --json S.DAT");
  ASSERT_EQ(found.status, 0) << found.err;
  const nlohmann::json one = nlohmann::json::parse(found.out);
  ASSERT_EQ(one["sites"].size(), 1u);
  EXPECT_EQ(one["sites"][0]["address"], "http://cafe.example");

  const Result show = Run("--show gitlab --json S.DAT");
  ASSERT_EQ(show.status, 0) << show.err;
  const nlohmann::json site = nlohmann::json::parse(show.out);
  EXPECT_EQ(site["number"], 3);
  EXPECT_EQ(site["user"], "bert");
  EXPECT_FALSE(site.contains("password"));
  const Result password = Run("--show gitlab --json --field password S.DAT");
  EXPECT_EQ(nlohmann::json::parse(password.out),
            (nlohmann::json{{"number", 3}, {"password", "pw-gitlab"}}));

  const Result none = Run("--find zzz --json S.DAT");
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(nlohmann::json::parse(none.out)["sites"].empty());
}

TEST_F(CommandLineTest, AddEditAndDeleteADosFile) {
  // Sorted in as the entry form adds; the password from standard input.
  Result r = Run("--add --name Bank --address https://bank.example --user ann S.DAT", "s3cret\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "linkvlt: S.DAT: site 1 (Bank) added\n");
  const Site bank{"Bank", "https://bank.example", "", "ann", "s3cret", ""};
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), Table({bank, kCafe, kGithub, kGitlab}));

  // Text a DOS field cannot hold is refused, the field named, and the file
  // stays as it was; --cut fits it.
  const std::string before = ReadBytes(dir.File("S.DAT"));
  struct Refusal {
    std::string arguments;
    std::string said;
  };
  for (const Refusal& c : std::vector<Refusal>{
           {"--edit bank --comment \u6f22\u5b57 S.DAT", "Comment holds characters"},
           {"--edit bank --type " + std::string(16, 't') + " S.DAT", "Type Of Site has 16"},
           {"--edit bank --name " + ShellQuote("a\tb") + " S.DAT", "holds a control character"},
           {"--edit bank --name '' --address '' S.DAT", "a site needs a name or an address"},
       }) {
    SCOPED_TRACE(c.arguments);
    r = Run(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(dir.File("S.DAT")), before);
  }
  r = Run("--edit 1 --comment \u00e9t\u00e9\u6f22 --type " + std::string(16, 't') + " --cut S.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  const Site cut{"Bank",      "https://bank.example", std::string(15, 't'), "ann", "s3cret",
                 "\x82t\x82?"};
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), Table({cut, kCafe, kGithub, kGitlab}));

  // A new password only when asked for; the other fields stay.
  r = Run("--edit bank --password-stdin S.DAT", "n3w\r\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Run("--show 1 --field password S.DAT").out, "n3w");
  EXPECT_EQ(Run("--show 1 --field type S.DAT").out, std::string(15, 't'));
  r = Run("--edit bank --generate --length 12 --no-symbols S.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string generated = Run("--show 1 --field password S.DAT").out;
  EXPECT_EQ(generated.size(), 12u);
  EXPECT_EQ(
      generated.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
      std::string::npos)
      << generated;

  // A change names its site by number or whole name only; a delete asks,
  // and without a terminal it needs --yes.
  r = Run("--delete ban --yes S.DAT");
  EXPECT_EQ(r.status, 1);
  r = Run("--delete bank S.DAT");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
  EXPECT_EQ(Run("--list S.DAT").out.substr(0, 2), "1\t");
  r = Run("--delete bank --yes S.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "linkvlt: S.DAT: site 1 (Bank) deleted\n");
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), Table({kCafe, kGithub, kGitlab}));
}

// A long-field file of three sites: a name in CJK, one with a combining
// accent composed (NFC) and an emoji, a comment at its limit.
std::string LongFile(sites::LongTable* out = nullptr) {
  sites::LongTable table;
  const auto site = [](uint8_t id, std::vector<std::string> fields) {
    sites::LongSite s;
    s.id.fill(id);
    s.created = s.changed = 1700000000000000000 + id;
    for (size_t i = 0; i < fields.size(); ++i) s.fields[i] = fields[i];
    return s;
  };
  table.sites.push_back(site(1, {"Caf\u00e9 \u2615", "https://caf\u00e9.example", "food", "cara",
                                 "pw-\u00e9\u00e9", std::string(1024, 'c')}));
  table.sites.push_back(
      site(2, {"GitHub", "https://github.com", "code", "anna", "pw-github", "work"}));
  table.sites.push_back(site(3, {"\u6f22\u5b57\u30b5\u30a4\u30c8", "https://kanji.example", "",
                                 "\u592a\u90ce", "pw-kanji", "\U0001F511 key"}));
  std::string bytes;
  sites::SerializeLongTable(table, &bytes);
  if (out) *out = table;
  return bytes;
}

sites::LongTable ParsedLong(const std::string& bytes) {
  sites::LongTable table;
  const platform::Status parsed = sites::ParseLongTable(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
      "test", &table);
  EXPECT_TRUE(parsed.ok()) << parsed.message();
  return table;
}

TEST_F(CommandLineTest, LongFilesReadAndChangeWholeUtf8Fields) {
  sites::LongTable start;
  WriteBytes(dir.File("L.DAT"), LongFile(&start));
  // Accent-blind and case-blind; whole fields, never cut.
  Result r = Run("--find CAFE L.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\tCaf\u00e9 \u2615\thttps://caf\u00e9.example\tcara\n");
  EXPECT_EQ(Run("--find \u592a\u90ce L.DAT").out.substr(0, 2), "3\t");
  EXPECT_EQ(Run("--find pw- L.DAT").status, 1);
  EXPECT_EQ(Run("--show 1 --field comment L.DAT").out, std::string(1024, 'c'));
  EXPECT_EQ(Run("--show \u6f22\u5b57 --field password L.DAT").out, "pw-kanji");
  const nlohmann::json shown = nlohmann::json::parse(Run("--show 3 --json L.DAT").out);
  EXPECT_EQ(shown["comment"], "\U0001F511 key");

  // The text goes in as NFC (e + U+0301 is stored as é), sorted in by the
  // folded name; the new site has an id and times of its own.
  r = Run("--add --name 'Dose\u0301' --user 'u\u0308ber' L.DAT", "\u00fc-pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "linkvlt: L.DAT: site 2 (Dos\u00e9) added\n");
  sites::LongTable table = ParsedLong(ReadBytes(dir.File("L.DAT")));
  ASSERT_EQ(table.sites.size(), 4u);
  EXPECT_EQ(table.sites[0], start.sites[0]);
  EXPECT_EQ(table.sites[1].Text(sites::Field::kSiteName), "Dos\u00e9");
  EXPECT_EQ(table.sites[1].Text(sites::Field::kUsername), "\u00fcber");
  EXPECT_EQ(table.sites[1].Text(sites::Field::kPassword), "\u00fc-pw");
  EXPECT_NE(table.sites[1].id, sites::SiteId{});
  EXPECT_GT(table.sites[1].created, start.sites[2].created);
  EXPECT_EQ(table.sites[2], start.sites[1]);

  // Longer than the field's limit in characters: refused, or cut whole.
  const std::string long_type(65, 'x');
  r = Run("--edit github --type " + long_type + " L.DAT");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Type Of Site has 65 characters; it holds 64 at most"), std::string::npos)
      << r.err;
  r = Run("--edit github --type " + long_type + " --cut L.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  table = ParsedLong(ReadBytes(dir.File("L.DAT")));
  EXPECT_EQ(table.sites[2].Text(sites::Field::kSiteType), std::string(64, 'x'));
  EXPECT_EQ(table.sites[2].id, start.sites[1].id);
  EXPECT_EQ(table.sites[2].created, start.sites[1].created);
  EXPECT_GT(table.sites[2].changed, start.sites[1].changed);

  // A deleted site leaves its tombstone.
  r = Run("--delete \u6f22\u5b57\u30b5\u30a4\u30c8 --yes L.DAT");
  ASSERT_EQ(r.status, 0) << r.err;
  table = ParsedLong(ReadBytes(dir.File("L.DAT")));
  ASSERT_EQ(table.sites.size(), 3u);
  ASSERT_EQ(table.tombstones.size(), 1u);
  EXPECT_EQ(table.tombstones[0].id, start.sites[2].id);
}

TEST_F(CommandLineTest, SealedFilesOpenWithThePassphraseFromADescriptor) {
  WriteBytes(dir.File("pass"), "tiger lily 42 x\n");
  WriteBytes(dir.File("wrong"), "tiger lily 42\n");
  const std::string pass = "pass";
  ASSERT_EQ(Run("--encrypt --passphrase-fd 3 S.DAT 3<" + pass).status, 0);
  // A long-field table sealed as the program seals one, with its own key
  // settings.
  const std::string long_file = LongFile();
  platform::SecureBytes passphrase(15);
  std::memcpy(passphrase.data(), "tiger lily 42 x", 15);
  std::vector<uint8_t> image;
  ASSERT_TRUE(platform::SealNewFile(
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(long_file.data()),
                                           long_file.size()),
                  passphrase, platform::SealPolicy::Shipped(), &image)
                  .ok());
  WriteBytes(dir.File("L.DAT"), std::string(image.begin(), image.end()));
  for (const std::string file : {"S.DAT", "L.DAT"}) {
    SCOPED_TRACE(file);
    Result r = Run("--show github --field password --passphrase-fd 3 " + file + " 3<" + pass);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pw-github");
    r = Run("--list --passphrase-fd 3 " + file + " 3<wrong");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "linkvlt: " + file + ": wrong passphrase\n");
    // A change seals the table again; the passphrase still opens it.
    r = Run("--add --name Zoo --passphrase-fd 3 " + file + " 3<" + pass, "zz\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir.File(file)).find("Zoo"), std::string::npos);
    r = Run("--show zoo --field password --passphrase-fd 3 " + file + " 3<" + pass);
    EXPECT_EQ(r.out, "zz") << r.err;
  }
  // Passphrase and password both on standard input, one line each.
  Result both = Run("--add --name Duo --passphrase-fd 0 S.DAT", "tiger lily 42 x\nduo-pw\n");
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(Run("--show duo --field password --passphrase-fd 3 S.DAT 3<pass").out, "duo-pw");
  // The descriptor must be open before any file is.
  const Result closed = Run("--list --passphrase-fd 7 S.DAT");
  EXPECT_EQ(closed.status, 2);
  EXPECT_NE(closed.err.find("--passphrase-fd 7"), std::string::npos) << closed.err;
}

// A stand-in for xclip in PATH: each copy's text into a file, so that the
// copy and the clearing (an empty copy) can be seen.
class ClipboardCommandTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    std::filesystem::create_directories(tools.File("bin"));
    WriteBytes(tools.File("bin/xclip"), "#!/bin/sh\ncat > " + ShellQuote(tools.File("clip.new")) +
                                            " && mv " + ShellQuote(tools.File("clip.new")) + " " +
                                            ShellQuote(tools.File("clip")) + "\n");
    chmod(tools.File("bin/xclip").c_str(), 0755);
    std::filesystem::create_directories(tools.File("config/linkvlt"));
  }
  std::string Env(int seconds, const std::string& ways = "Both") {
    WriteBytes(
        tools.File("config/linkvlt/LINKVLT.INI"),
        CrLf({"[General]", "ClipboardSeconds=" + std::to_string(seconds), "Clipboard=" + ways}));
    return "XDG_CONFIG_HOME=" + ShellQuote(tools.File("config")) +
           " DISPLAY=:99 WAYLAND_DISPLAY= PATH=" + ShellQuote(tools.File("bin")) + ":\"$PATH\"";
  }
  TempDir tools;
};

TEST_F(ClipboardCommandTest, CopyFillsTheClipboardAndClearsItLater) {
  const Result r = Run("--copy gitlab S.DAT", "", Env(1));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("pw-gitlab"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cleared in 1 second"), std::string::npos) << r.err;
  EXPECT_TRUE(FileHolds(tools.File("clip"), "pw-gitlab"));
  EXPECT_TRUE(FileHolds(tools.File("clip"), ""));

  // Another field; while the clearing waits, the data file is free for a
  // change.
  ASSERT_EQ(Run("--copy 1 --field address S.DAT", "", Env(60)).status, 0);
  EXPECT_TRUE(FileHolds(tools.File("clip"), "http://cafe.example"));
  EXPECT_EQ(Run("--add --name Later S.DAT", "x\n").status, 0);

  const Result off = Run("--copy gitlab S.DAT", "", Env(1, "Off"));
  EXPECT_EQ(off.status, 2);
  EXPECT_NE(off.err.find("Clipboard=Off"), std::string::npos) << off.err;
  const Result no_tool = Run("--copy gitlab S.DAT", "", "DISPLAY= WAYLAND_DISPLAY=");
  EXPECT_EQ(no_tool.status, 2);
  EXPECT_NE(no_tool.err.find("no copy tool"), std::string::npos) << no_tool.err;
}

// The launcher in contrib/ with a menu that picks a line as a user would:
// the chosen site's password reaches the clipboard, plain or encrypted.
TEST_F(ClipboardCommandTest, TheMenuLauncherCopiesTheChosenSitesPassword) {
  std::filesystem::create_symlink(LV_EXE, tools.File("bin/linkvlt"));
  const std::string launcher = ShellQuote(testing_support::SourcePath("contrib/linkvlt-menu"));
  Result r = Shell(dir, Env(60) + " LINKVLT_MENU='grep Gitlab' sh " + launcher + " S.DAT", "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileHolds(tools.File("clip"), "pw-gitlab"));
  // Nothing chosen (the menu left with Esc): nothing copied, status 1.
  r = Shell(dir, Env(60) + " LINKVLT_MENU=false sh " + launcher + " S.DAT", "");
  EXPECT_EQ(r.status, 1);

  WriteBytes(dir.File("pass"), "tiger lily 42 x\n");
  ASSERT_EQ(Run("--encrypt --passphrase-fd 3 S.DAT 3<pass").status, 0);
  r = Shell(
      dir,
      Env(60) + " LINKVLT_MENU='grep GitHub' LINKVLT_ASKPASS='cat pass' sh " + launcher + " S.DAT",
      "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileHolds(tools.File("clip"), "pw-github"));
}

// The command line beside the full-screen program and at a terminal, in tmux.
class TerminalCommandTest : public ScenarioTest {};

// The data file held by the full-screen program: reads go on, changes are
// refused with the reason.

TEST_F(TerminalCommandTest, ReadsWorkAndChangesAreRefusedWhileTheProgramHoldsTheFile) {
  WriteBytes(File("S.DAT"), Table({kCafe, kGithub, kGitlab}));
  WriteBytes(File("L.DAT"), LongFile());
  for (const std::string file : {"S.DAT", "L.DAT"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(Start(file));
    Result r = Linkvlt(dir, "--show github --field user " + file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "anna");
    EXPECT_EQ(Linkvlt(dir, "--find git " + file).status, 0);
    const std::string before = ReadBytes(File(file));
    r = Linkvlt(dir, "--add --name New " + file, "pw\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "linkvlt: " + file + ": in use by another copy of Linkvault; nothing was changed\n");
    r = Linkvlt(dir, "--delete 1 --yes " + file);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(ReadBytes(File(file)), before);
    Press("M-x");
    ASSERT_EQ(ExitStatus(), std::optional<int>(0));
    tmux.Kill();
  }
}

// At a terminal: the passphrase of a sealed file asked with echo off, the
// password of --add asked so too, and --delete asking before it deletes.
TEST_F(TerminalCommandTest, AtATerminalThePassphraseIsAskedUnseenAndDeleteAsks) {
  WriteBytes(File("S.DAT"), Table({kCafe, kGithub}));
  WriteBytes(File("pass"), "tiger lily 42 x\n");
  ASSERT_EQ(Linkvlt(dir, "--encrypt --passphrase-fd 3 S.DAT 3<pass").status, 0);
  ASSERT_TRUE(tmux.Start({"/bin/sh"}, dir.path(),
                         {"TERM=xterm-256color", "PS1=$ ", "XDG_CONFIG_HOME=/nonexistent"}, 25, 80))
      << tmux.error();
  const auto shell = [&](const std::string& arguments) {
    Type(ShellQuote(LV_EXE) + " " + arguments + "; echo \"status=$?\"");
    Press("Enter");
  };
  // Answers the next ask of `prompt`: the one after those already answered,
  // counted in the whole history, so that an earlier one on the screen is
  // never taken for it.
  std::map<std::string, int> asked;
  const auto answer = [&](const std::string& prompt, const std::string& text) {
    const int n = ++asked[prompt];
    const auto count = [&] {
      const std::string history = tmux.CaptureHistory();
      int seen = 0;
      for (size_t at = history.find(prompt); at != std::string::npos;
           at = history.find(prompt, at + 1)) {
        ++seen;
      }
      return seen;
    };
    if (!PollUntil([&] { return count() >= n; }, std::chrono::milliseconds(15000))) {
      return ::testing::AssertionFailure() << "no \"" << prompt << "\" #" << n << ":\n"
                                           << tmux.CaptureHistory();
    }
    Type(text);
    Press("Enter");
    return ::testing::AssertionSuccess();
  };
  shell("--show github --field user S.DAT");
  ASSERT_TRUE(answer("Passphrase:", "tiger lily 42 x"));
  ASSERT_TRUE(Shows("anna"));
  ASSERT_TRUE(Shows("status=0"));

  shell("--add --name Tty S.DAT");
  ASSERT_TRUE(answer("Passphrase:", "tiger lily 42 x"));
  ASSERT_TRUE(answer("Password for the site:", "typed-pw"));
  ASSERT_TRUE(Shows("site 3 (Tty) added"));

  shell("--delete tty S.DAT");
  ASSERT_TRUE(answer("Passphrase:", "tiger lily 42 x"));
  ASSERT_TRUE(answer("Delete site 3 (Tty)? (y/N)", "n"));
  ASSERT_TRUE(Shows("nothing was deleted"));
  EXPECT_EQ(Linkvlt(dir, "--show tty --field password --passphrase-fd 3 S.DAT 3<pass").out,
            "typed-pw");
  shell("--delete tty S.DAT");
  ASSERT_TRUE(answer("Passphrase:", "tiger lily 42 x"));
  ASSERT_TRUE(answer("Delete site 3 (Tty)? (y/N)", "y"));
  ASSERT_TRUE(Shows("site 3 (Tty) deleted"));
  EXPECT_EQ(Linkvlt(dir, "--show tty --passphrase-fd 3 S.DAT 3<pass").status, 1);
  // Nothing typed unseen was ever shown.
  const std::string history = tmux.CaptureHistory();
  EXPECT_EQ(history.find("tiger lily"), std::string::npos) << history;
  EXPECT_EQ(history.find("typed-pw"), std::string::npos) << history;
}

}  // namespace
}  // namespace scenarios
