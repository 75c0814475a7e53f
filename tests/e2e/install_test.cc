// The build installed as a user gets it: `cmake --install` into a prefix
// (with and without DESTDIR) and the Debian package from CPack. The
// installed program is started through its bin/ symlink and must find the
// files it reads beside its real path; the manual page must render cleanly
// and describe the menu the program really has.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

extern char** environ;

namespace {

using testing_support::CommandReportingStatus;
using testing_support::Exists;
using testing_support::FileMode;
using testing_support::PollUntil;
using testing_support::ReadBytes;
using testing_support::SiteRecordBytes;
using testing_support::SourcePath;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WaitForExitStatus;

using testing_support::WriteBytes;

namespace fs = std::filesystem;

// The installed layout, relative to the prefix.
const std::string kProgram = "lib/linkvlt/linkvlt";
const std::string kHelp = "lib/linkvlt/LINKVLT.HLP";
const std::string kLink = "bin/linkvlt";
const std::string kLinkTarget = "../lib/linkvlt/linkvlt";
const std::string kManual = "share/man/man1/linkvlt.1.gz";
const std::string kExampleSettings = "share/doc/linkvlt/LINKVLT.INI.example";
const std::string kCopyright = "share/doc/linkvlt/copyright";
const std::string kChangelog = "share/doc/linkvlt/changelog.gz";
const std::string kCompletion = "share/bash-completion/completions/linkvlt";
const std::string kLauncher = "share/doc/linkvlt/examples/linkvlt-menu";
// Only an install under /usr puts it there.
const std::string kSystemSettings = "/etc/linkvlt/LINKVLT.INI";

struct CommandResult {
  int status = -1;  // the exit status; -1 when it could not run or a signal ended it
  std::string out;
  std::string err;
};

// Runs argv[0] from PATH without a shell; `env` entries ("NAME=value") are
// added to (or replace those of) this process's environment.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env = {}) {
  TempDir scratch;
  const std::string out_path = scratch.File("out");
  const std::string err_path = scratch.File("err");
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& extra : env) replaced = replaced || extra.rfind(name, 0) == 0;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<std::string> args = argv;
  std::vector<char*> c_args;
  for (auto& a : args) c_args.push_back(a.data());
  c_args.push_back(nullptr);
  std::vector<char*> c_env;
  for (auto& e : environment) c_env.push_back(e.data());
  c_env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, c_args[0], &actions, nullptr, c_args.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  if (spawned != 0) {
    result.err = argv[0] + ": cannot run: " + std::strerror(spawned);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(out_path);
  result.err = ReadBytes(err_path);
  return result;
}

std::string Describe(const CommandResult& r) {
  return "status " + std::to_string(r.status) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

// A value of the build's CMakeCache.txt, or `fallback` when it has none.
std::string CacheValue(const std::string& name, const std::string& fallback) {
  std::istringstream cache(ReadBytes(std::string(LV_BINARY_DIR) + "/CMakeCache.txt"));
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(name + ":", 0) != 0) continue;
    const size_t equals = line.find('=');
    if (equals != std::string::npos) return line.substr(equals + 1);
  }
  return fallback;
}

std::string Cmake() { return CacheValue("CMAKE_COMMAND", "cmake"); }

// Installs the build under destdir + prefix; returns what cmake said when it
// failed, "" when it worked.
std::string Install(const std::string& prefix, const std::string& destdir = "") {
  // An empty DESTDIR is none, whatever the test's own environment holds.
  const CommandResult r =
      RunCommand({Cmake(), "--install", LV_BINARY_DIR, "--prefix", prefix}, {"DESTDIR=" + destdir});
  return r.status == 0 ? std::string() : Describe(r);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TrimLeft(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsSymlink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return std::string();
  return text.replace(at, from.size(), to);
}

// The bytes of a gzip file, decompressed; "" when gzip fails on it.
std::string Gunzipped(const std::string& path) {
  const CommandResult r = RunCommand({"gzip", "-dc", path});
  return r.status == 0 ? r.out : std::string();
}

TEST(InstallTest, PutsTheProgramAndItsFilesInPlaceWithAndWithoutDestdir) {
  TempDir dir;
  // A prefix no one has: with DESTDIR nothing may appear there.
  const std::string staged_prefix = "/lv-install-test-" + std::to_string(getpid());
  const struct {
    const char* what;
    std::string prefix;
    std::string destdir;
  } layouts[] = {
      {"plain prefix", dir.File("prefix"), ""},
      {"DESTDIR", staged_prefix, dir.File("stage")},
  };
  const struct {
    std::string installed;
    std::string source;  // the file it must be a copy of
    bool compressed;     // installed as its gzip
  } copies[] = {
      {kProgram, LV_EXE, false},
      {kHelp, SourcePath("resources/LINKVLT.HLP"), false},
      {kManual, SourcePath("docs/linkvlt.1"), true},
      {kExampleSettings, SourcePath("resources/LINKVLT.INI.example"), false},
      {kCopyright, SourcePath("packaging/copyright"), false},
      {kChangelog, SourcePath("packaging/changelog"), true},
      {kCompletion, SourcePath("contrib/linkvlt.bash-completion"), false},
      {kLauncher, SourcePath("contrib/linkvlt-menu"), false},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    ASSERT_EQ(Install(layout.prefix, layout.destdir), "");
    const std::string root = layout.destdir + layout.prefix;
    for (const auto& copy : copies) {
      SCOPED_TRACE(copy.installed);
      const std::string path = root + "/" + copy.installed;
      ASSERT_TRUE(Exists(path));
      EXPECT_FALSE(IsSymlink(path));
      const std::string installed = copy.compressed ? Gunzipped(path) : ReadBytes(path);
      EXPECT_TRUE(installed == ReadBytes(copy.source)) << "differs from " << copy.source;
    }
    EXPECT_EQ(FileMode(root + "/" + kProgram) & 0111, 0111);
    EXPECT_EQ(FileMode(root + "/" + kHelp) & 0444, 0444);

    // A relative link, so that the tree works wherever it is unpacked.
    const std::string link = root + "/" + kLink;
    ASSERT_TRUE(IsSymlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), kLinkTarget);
    EXPECT_EQ(fs::canonical(link), fs::canonical(root + "/" + kProgram));
  }
  EXPECT_FALSE(Exists(staged_prefix));
}

TEST(InstallTest, ExampleSettingsFileHasOnlyCrLfLineEnds) {
  TempDir dir;
  ASSERT_EQ(Install(dir.path()), "");
  const std::string text = ReadBytes(dir.File(kExampleSettings));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at byte " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at byte " << i;
    }
  }
}

// The help file is looked for beside the real executable, however the
// program was started. The installed copy is changed so that a page from any
// other help file (the build's, say) would show.
TEST(InstallTest, InstalledProgramShowsTheHelpBesideItsRealPath) {
  TempDir dir;
  const std::string prefix = dir.File("prefix");
  ASSERT_EQ(Install(prefix), "");
  const std::string help = prefix + "/" + kHelp;
  const std::string marked =
      Replaced(ReadBytes(help), "Linkvault help index.", "The installed copy's help index.");
  ASSERT_FALSE(marked.empty()) << "the index page has changed; pick another marker";
  WriteBytes(help, marked);
  fs::create_directory(dir.File("work"));

  const struct {
    const char* what;
    std::vector<std::string> argv;
  } starts[] = {
      {"through the symlink's path", {prefix + "/" + kLink, "SITES.DAT"}},
      {"by name from PATH",
       {"env", "PATH=" + prefix + "/bin:/usr/bin:/bin", "linkvlt", "SITES.DAT"}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    TmuxSession tmux;
    const std::string status_file = dir.File("status");
    std::remove(status_file.c_str());
    ASSERT_TRUE(tmux.Start({CommandReportingStatus(start.argv, status_file)}, dir.File("work")))
        << tmux.error();
    ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor("Number of sites: 0")) << tmux.Capture();
    tmux.SendKey("h");
    ASSERT_TRUE(tmux.WaitFor("The installed copy's help index.")) << tmux.Capture();
    EXPECT_NE(tmux.Capture().find("Help On Linkvault"), std::string::npos);
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitForGone("Help On Linkvault")) << tmux.Capture();
    tmux.SendKey("x");
    EXPECT_EQ(WaitForExitStatus(status_file), 0) << tmux.Capture();
  }
}

// The example settings file, put beside the installed program as
// LINKVLT.INI, is read (its Backups key makes a backup before a deletion),
// and so is a LINKVLT.RES there.
TEST(InstallTest, InstalledProgramReadsSettingsAndResourcesBesideItsRealPath) {
  TempDir dir;
  const std::string prefix = dir.File("prefix");
  ASSERT_EQ(Install(prefix), "");
  const std::string program_dir = prefix + "/lib/linkvlt/";
  fs::copy_file(prefix + "/" + kExampleSettings, program_dir + "LINKVLT.INI");
  const std::string resources = Replaced(ReadBytes(SourcePath("resources/LINKVLT.RES")),
                                         "title \"Main Menu\"", "title \"Test Menu\"");
  ASSERT_FALSE(resources.empty()) << "the main menu's title has changed";
  WriteBytes(program_dir + "LINKVLT.RES", resources);

  const std::string work = dir.File("work");
  fs::create_directory(work);
  const std::string sites =
      SiteRecordBytes("alpha", "http://a") + SiteRecordBytes("beta", "http://b");
  WriteBytes(work + "/SITES.DAT", sites);

  TmuxSession tmux;
  const std::string status_file = dir.File("status");
  ASSERT_TRUE(
      tmux.Start({CommandReportingStatus({prefix + "/" + kLink, "SITES.DAT"}, status_file)}, work))
      << tmux.error();
  ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Test Menu")) << tmux.Capture();
  tmux.SendKey("l");
  ASSERT_TRUE(tmux.WaitFor(" 1 alpha")) << tmux.Capture();
  tmux.SendKeys({"DC", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 1")) << tmux.Capture();
  // Backups=LINKVLT.BAK, relative to the current folder.
  EXPECT_EQ(ReadBytes(work + "/LINKVLT.BAK"), sites);
  EXPECT_EQ(FileMode(work + "/LINKVLT.BAK"), 0600);
  // One key at a time: Esc closely followed by x would be Alt-X.
  tmux.SendKey("Escape");
  ASSERT_TRUE(tmux.WaitForGone("Space=Mark")) << tmux.Capture();
  tmux.SendKey("x");
  EXPECT_EQ(WaitForExitStatus(status_file), 0) << tmux.Capture();
  EXPECT_EQ(ReadBytes(work + "/SITES.DAT"), SiteRecordBytes("beta", "http://b"));
}

// The hot letters and captions of the resource file's main menu
// ("~A~dd site" gives {'A', "Add site"}).
std::vector<std::pair<char, std::string>> MainMenuItems() {
  std::vector<std::pair<char, std::string>> items;
  bool in_menu = false;
  for (const std::string& line : Lines(ReadBytes(SourcePath("resources/LINKVLT.RES")))) {
    if (line.rfind("menu 1 ", 0) == 0) in_menu = true;
    if (!in_menu) continue;
    if (line == "end") break;
    const std::string item = TrimLeft(line);
    if (item.rfind("item \"", 0) != 0) continue;
    const size_t close = item.find('"', 6);
    const std::string text = item.substr(6, close - 6);
    const size_t tilde = text.find('~');
    if (close == std::string::npos || tilde == std::string::npos || tilde + 1 >= text.size())
      continue;
    std::string caption;
    for (char c : text)
      if (c != '~') caption.push_back(c);
    items.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[tilde + 1]))),
                       caption);
  }
  return items;
}

// Whether some line reads `tag`, one or more spaces and then `rest` (after
// the page's indent), as a .TP entry renders.
bool HasEntry(const std::string& text, const std::string& tag, const std::string& rest) {
  for (const std::string& line : Lines(text)) {
    const std::string entry = TrimLeft(line);
    if (entry.rfind(tag + " ", 0) != 0) continue;
    if (TrimLeft(entry.substr(tag.size())).rfind(rest, 0) == 0) return true;
  }
  return false;
}

TEST(InstallTest, ManualPageRendersWithoutWarningsAndDescribesTheRealMenu) {
  TempDir dir;
  ASSERT_EQ(Install(dir.path()), "");
  const std::string manual = dir.File("linkvlt.1");
  WriteBytes(manual, Gunzipped(dir.File(kManual)));
  // As man would, with every warning on; a long line length keeps each
  // paragraph on one line, so nothing is hyphenated; plain text, no bold.
  const CommandResult page =
      RunCommand({"groff", "-man", "-Tutf8", "-ww", "-rLL=2000n", "-P-cbou", manual});
  ASSERT_EQ(page.status, 0) << Describe(page)
                            << "\n(groff comes with groff-base: scripts/install-deps.sh)";
  EXPECT_EQ(page.err, "");
  const std::string& text = page.out;

  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMAND LINE", "OPTIONS",
                              "ENCRYPTED DATA FILES", "SCREENS AND KEYS", "FILES", "SETTINGS",
                              "FORMATS", "EXIT STATUS", "ENVIRONMENT", "NOTES"}) {
    EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos)
        << "no section " << section;
  }
  EXPECT_NE(text.find("linkvlt [--passphrase-fd n] [--] [datafile]"), std::string::npos);
  // Every option the program takes (its --help lists the same ones).
  for (const char* option : {"-h, --help", "-V, --version", "--encrypt", "--decrypt",
                             "--change-passphrase", "--passphrase-fd"}) {
    EXPECT_TRUE(HasEntry(text, option, "")) << option;
  }

  // Every main-menu item, with the letter the resource file gives it.
  const auto items = MainMenuItems();
  ASSERT_EQ(items.size(), 12u);
  for (const auto& [letter, caption] : items) {
    EXPECT_TRUE(HasEntry(text, std::string(1, letter), caption + ":")) << letter << " " << caption;
  }
  for (const char* key :
       {"PrinterPort", "Backups", "SiteNamePrintWidth", "AddressPrintWidth", "LockAfter"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  EXPECT_NE(text.find("PREFIX/lib/linkvlt/"), std::string::npos);
}

// Makes the Debian package of the build in `dir`; its path, or "" with the
// reason in *error ("" too when this is no Debian system).
std::string BuildDebianPackage(const TempDir& dir, std::string* error) {
  const CommandResult arch = RunCommand({"dpkg", "--print-architecture"});
  if (arch.status != 0) return "";
  const std::string architecture = arch.out.substr(0, arch.out.find('\n'));
  const std::string cpack = CacheValue("CMAKE_CPACK_COMMAND", "cpack");
  const CommandResult built = RunCommand({cpack, "-G", "DEB", "-B", dir.path(), "--config",
                                          std::string(LV_BINARY_DIR) + "/CPackConfig.cmake"});
  if (built.status != 0) {
    *error = Describe(built);
    return "";
  }
  const std::string version = CacheValue("CMAKE_PROJECT_VERSION", "");
  const std::string deb = dir.File("linkvlt_" + version + "_" + architecture + ".deb");
  if (version.empty() || !Exists(deb)) {
    *error = "no " + deb + "\n" + built.out;
    return "";
  }
  return deb;
}

TEST(InstallTest, DebianPackageHoldsTheInstalledLayout) {
  TempDir dir;
  std::string error;
  const std::string deb = BuildDebianPackage(dir, &error);
  if (deb.empty() && error.empty()) GTEST_SKIP() << "not a Debian system";
  ASSERT_FALSE(deb.empty()) << error;
  const std::string version = CacheValue("CMAKE_PROJECT_VERSION", "");

  const CommandResult fields = RunCommand({"dpkg-deb", "-f", deb, "Package", "Version", "Depends"});
  ASSERT_EQ(fields.status, 0) << Describe(fields);
  EXPECT_NE(fields.out.find("Package: linkvlt\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Version: " + version + "\n"), std::string::npos) << fields.out;
  std::vector<std::string> depends;
  for (const std::string& line : Lines(fields.out)) {
    if (line.rfind("Depends: ", 0) != 0) continue;
    std::istringstream list(line.substr(9));
    for (std::string dependency; std::getline(list, dependency, ',');) {
      dependency = TrimLeft(dependency);
      depends.push_back(dependency.substr(0, dependency.find(' ')));
    }
  }
  EXPECT_NE(std::find(depends.begin(), depends.end(), "libncursesw6"), depends.end()) << fields.out;

  const CommandResult contents = RunCommand({"dpkg-deb", "-c", deb});
  ASSERT_EQ(contents.status, 0) << Describe(contents);
  const struct {
    const char* mode;
    std::string path;
  } entries[] = {
      {"lrwxrwxrwx", "/usr/" + kLink + " -> " + kLinkTarget},
      {"-rwxr-xr-x", "/usr/" + kProgram},
      {"-rw-r--r--", "/usr/" + kHelp},
      {"-rw-r--r--", "/usr/" + kManual},
      {"-rw-r--r--", "/usr/" + kExampleSettings},
      {"-rw-r--r--", "/usr/" + kCopyright},
      {"-rw-r--r--", "/usr/" + kChangelog},
      {"-rw-r--r--", "/usr/" + kCompletion},
      {"-rw-r--r--", "/usr/" + kLauncher},
      {"-rw-r--r--", kSystemSettings},
  };
  for (const auto& entry : entries) {
    bool listed = false;
    for (const std::string& line : Lines(contents.out))
      listed = listed || (line.rfind(entry.mode, 0) == 0 && EndsWith(line, " ." + entry.path));
    EXPECT_TRUE(listed) << entry.mode << " " << entry.path << "\n" << contents.out;
  }

  // The system's settings file is the example, and dpkg keeps its edits.
  TempDir unpacked;
  const CommandResult extracted = RunCommand({"dpkg-deb", "-R", deb, unpacked.path()});
  ASSERT_EQ(extracted.status, 0) << Describe(extracted);
  EXPECT_EQ(ReadBytes(unpacked.path() + kSystemSettings),
            ReadBytes(SourcePath("resources/LINKVLT.INI.example")));
  EXPECT_EQ(ReadBytes(unpacked.File("DEBIAN/conffiles")), kSystemSettings + "\n");
}

// The README's install commands, word for word as its Install section gives
// them (its indented lines), run in order on a fresh copy of the sources
// with a build folder of its own. Only what would change this machine is
// turned aside: the prefix and DESTDIR go to a test folder, "sudo" is
// dropped, and the package is not installed with apt. Each command must
// work right after the ones before it.
TEST(InstallTest, TheReadmesInstallCommandsWorkInAFreshBuildFolder) {
  std::vector<std::string> commands;
  bool in_install = false;
  for (const std::string& line : Lines(ReadBytes(SourcePath("README.md")))) {
    if (line.rfind("## ", 0) == 0) in_install = line == "## Install";
    if (in_install && line.rfind("    ", 0) == 0) commands.push_back(TrimLeft(line));
  }
  ASSERT_FALSE(commands.empty()) << "no indented commands under README's ## Install";

  TempDir dir;
  const std::string sources = dir.File("src");
  fs::create_directory(sources);
  for (const auto& entry : fs::directory_iterator(SourcePath(""))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("build", 0) == 0 || name.rfind(".git", 0) == 0) continue;
    fs::copy(entry.path(), sources + "/" + name, fs::copy_options::recursive);
  }
  const std::string prefix = dir.File("prefix");
  const std::string stage = dir.File("stage");
  const std::vector<std::pair<std::string, std::string>> turned_aside = {
      {"sudo ", ""},
      {"--prefix /usr/local", "--prefix " + prefix},
      {"DESTDIR=/tmp/stage", "DESTDIR=" + stage}};
  std::string deb;  // the package apt would install
  for (std::string command : commands) {
    SCOPED_TRACE(command);
    if (command.find("apt install ") != std::string::npos) {
      deb = command.substr(command.find("./") + 2);
      continue;
    }
    for (const auto& [from, to] : turned_aside) {
      for (size_t at = command.find(from); at != std::string::npos; at = command.find(from, at)) {
        command.replace(at, from.size(), to);
        at += to.size();
      }
    }
    const CommandResult ran = RunCommand({"sh", "-c", "cd " + sources + " && " + command});
    ASSERT_EQ(ran.status, 0) << Describe(ran);
  }

  for (const std::string& file : {kProgram, kHelp, kManual, kChangelog, kExampleSettings}) {
    EXPECT_TRUE(Exists(prefix + "/" + file)) << file;
    EXPECT_TRUE(Exists(stage + "/usr/" + file)) << file;
  }
  EXPECT_EQ(Gunzipped(prefix + "/" + kManual), ReadBytes(SourcePath("docs/linkvlt.1")));
  EXPECT_FALSE(Exists(prefix + "/etc")) << "nothing outside the prefix, nor inside it";
  EXPECT_EQ(ReadBytes(stage + kSystemSettings),
            ReadBytes(SourcePath("resources/LINKVLT.INI.example")))
      << "an install under /usr has the system's settings file";
  const CommandResult arch = RunCommand({"dpkg", "--print-architecture"});
  if (arch.status == 0 && arch.out == "amd64\n") {
    ASSERT_FALSE(deb.empty()) << "no apt install line";
    EXPECT_TRUE(Exists(sources + "/build/" + deb)) << deb;
  }
}

// Debian's package checker finds nothing to complain of, not even among its
// information and pedantic notes.
TEST(InstallTest, DebianPackagePassesLintian) {
#if defined(__SANITIZE_ADDRESS__)
  // Fortified calls and the sanitizer do not go together: such a build is
  // never the one packaged.
  GTEST_SKIP() << "a package of the sanitizer build is not the one shipped";
#endif
  if (RunCommand({"lintian", "--version"}).status != 0)
    GTEST_SKIP() << "lintian is not installed (./test.sh installs it)";
  TempDir dir;
  std::string error;
  const std::string deb = BuildDebianPackage(dir, &error);
  if (deb.empty() && error.empty()) GTEST_SKIP() << "not a Debian system";
  ASSERT_FALSE(deb.empty()) << error;
  // lintian reads the binary's spelling from runs of printable bytes, which
  // the compiler lays out as it likes: two messages stored side by side as
  // immediates read as "marked withe button" in one build and not in the
  // next. The texts themselves are the sources'; the manual's spelling is
  // still checked.
  const CommandResult checked = RunCommand({"lintian", "--pedantic", "--display-info", "--fail-on",
                                            "error,warning,info,pedantic", "--suppress-tags",
                                            "spelling-error-in-binary", deb});
  EXPECT_EQ(checked.status, 0) << Describe(checked);
  for (const std::string& line : Lines(checked.out)) {
    EXPECT_TRUE(line.size() < 3 || line[1] != ':' || line[2] != ' ') << line;
  }
}

}  // namespace
