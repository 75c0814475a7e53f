// Helpers for the end-to-end scenarios: the build installed once into a
// temporary prefix, the installed program started in tmux on a fresh folder,
// site records and the text files the program writes, and reading places off
// the captured screen.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

extern char** environ;

namespace scenarios {

using testing_support::Exists;
using testing_support::PollUntil;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteBytes;

// ---------------------------------------------------------------------------
// Sites and the files made of them.

struct Site {
  std::string name, address, type, user, password, comment;
};

// `text` space-filled (or cut) to `width`, as fixed-width fields are stored.
inline std::string Field(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The 192-byte record of a site.
inline std::string Record(const Site& s) {
  return Field(s.name, 32) + Field(s.address, 60) + Field(s.type, 15) + Field(s.user, 15) +
         Field(s.password, 15) + Field(s.comment, 55);
}

inline std::string Table(const std::vector<Site>& sites) {
  std::string out;
  for (const auto& s : sites) out += Record(s);
  return out;
}

// Lines each ended by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Six lines a site, the import and export format. The fixtures' fields carry
// no trailing spaces, so they stand for themselves.
inline std::string SixLines(const std::vector<Site>& sites) {
  std::vector<std::string> lines;
  for (const auto& s : sites) {
    for (const auto* f : {&s.name, &s.address, &s.type, &s.user, &s.password, &s.comment}) {
      lines.push_back(*f);
    }
  }
  return CrLf(lines);
}

// Bytes made readable for a failure message.
inline std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Polls until the file at `path` holds exactly `expected` (the program writes
// it from inside tmux, so it may not be done yet).
inline ::testing::AssertionResult FileHolds(const std::string& path, const std::string& expected) {
  std::string actual;
  if (PollUntil([&] {
        actual = ReadBytes(path);
        return actual == expected;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << path << (Exists(path) ? "" : " (missing)") << " holds " << actual.size() << " bytes:\n"
         << Shown(actual) << "\nexpected " << expected.size() << " bytes:\n"
         << Shown(expected);
}

// ---------------------------------------------------------------------------
// The installed program.

// Runs argv without a shell, its output into `log`; the exit status, or -1.
inline int RunLogged(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<std::string> args = argv;
  std::vector<char*> c_args;
  for (auto& a : args) c_args.push_back(a.data());
  c_args.push_back(nullptr);
  // DESTDIR in the caller's environment would stage the install elsewhere.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("DESTDIR=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> c_env;
  for (auto& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, c_args[0], &actions, nullptr, c_args.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cmake that configured the build, from its cache.
inline std::string CmakeOfTheBuild() {
  std::istringstream cache(ReadBytes(std::string(LV_BINARY_DIR) + "/CMakeCache.txt"));
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind("CMAKE_COMMAND:", 0) == 0) return line.substr(line.find('=') + 1);
  }
  return "cmake";
}

// The build installed with `cmake --install` into a temporary prefix of its
// own, removed with the object. The scenarios start the program through the
// installed bin/ link, as users do, so they also prove that it finds its
// help file beside its real path.
class Installation {
 public:
  Installation() {
    const std::string log = root_.File("install.log");
    const int status = RunLogged(
        {CmakeOfTheBuild(), "--install", LV_BINARY_DIR, "--prefix", root_.File("prefix")}, log);
    if (status == 0 && Exists(program())) return;
    error_ = "cmake --install failed (status " + std::to_string(status) + "):\n" + ReadBytes(log);
  }

  std::string program() const { return root_.File("prefix/bin/linkvlt"); }
  // Empty when the install worked.
  const std::string& error() const { return error_; }

 private:
  TempDir root_;
  std::string error_;
};

inline std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// ---------------------------------------------------------------------------
// Places on the captured screen. Cells are counted in characters: every
// glyph the program draws takes one cell.

struct Cell {
  int row = 0;  // from 0
  int col = 0;  // from 0
  bool operator==(const Cell&) const = default;
};

inline int CellsIn(const std::string& utf8) {
  int cells = 0;
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  return cells;
}

// Where `text` first stands on the screen.
inline std::optional<Cell> Find(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t row = 0; row < lines.size(); ++row) {
    const size_t at = lines[row].find(text);
    if (at != std::string::npos)
      return Cell{static_cast<int>(row), CellsIn(lines[row].substr(0, at))};
  }
  return std::nullopt;
}

// The help viewer shows the page's title at the right of its button row.
inline std::string HelpPageTitle(const std::vector<std::string>& lines) {
  static const std::string kLast = "Close";
  for (const auto& line : lines) {
    const size_t index = line.find("Index");
    const size_t back = index == std::string::npos ? index : line.find("Back", index);
    const size_t at = back == std::string::npos ? back : line.find(kLast, back);
    if (at == std::string::npos) continue;
    std::string title = line.substr(at + kLast.size());
    static const std::string kBar = "\u2502";  // the frame's right edge
    if (title.size() >= kBar.size() &&
        title.compare(title.size() - kBar.size(), kBar.size(), kBar) == 0) {
      title.erase(title.size() - kBar.size());
    }
    const size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
  }
  return "";
}

// ---------------------------------------------------------------------------
// A scenario: the installed program in tmux at 80 x 25 in a fresh folder.

class ScenarioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installation_ = std::make_unique<Installation>(); }
  static void TearDownTestSuite() { installation_.reset(); }

  void SetUp() override { ASSERT_EQ(installation_->error(), ""); }

  // Starts the program on `data_file` and dismisses the About box. The
  // program runs under a shell that writes its exit status to a file, since
  // tmux does not always keep the status of a pane's program. Its per-user
  // settings folder is UserConfig(), empty unless the test fills it, so the
  // settings of whoever runs the tests count for nothing. `env` adds
  // "NAME=value" entries to its environment.
  ::testing::AssertionResult Start(const std::string& data_file, int rows = 25, int cols = 80) {
    return Start(installation_->program(), dir.path(), data_file, {}, rows, cols);
  }
  ::testing::AssertionResult Start(const std::string& data_file,
                                   const std::vector<std::string>& env) {
    return Start(installation_->program(), dir.path(), data_file, env);
  }
  // The same for `program` (a copy of the installed one, say) in `folder`.
  ::testing::AssertionResult Start(const std::string& program, const std::string& folder,
                                   const std::string& data_file,
                                   const std::vector<std::string>& env = {}, int rows = 25,
                                   int cols = 80) {
    // A run before this one in the same test left its own status.
    std::remove(status_file_.File("status").c_str());
    const std::string command = ShellQuote(program) + " " + ShellQuote(data_file) + "; echo $? > " +
                                ShellQuote(status_file_.File("status"));
    std::vector<std::string> all_env = {"TERM=xterm-256color",
                                        "XDG_CONFIG_HOME=" + user_config_.path()};
    all_env.insert(all_env.end(), env.begin(), env.end());
    if (!tmux.Start({command}, folder, all_env, rows, cols)) {
      return ::testing::AssertionFailure() << tmux.error();
    }
    if (!tmux.WaitFor("Press ESC or CR to continue.")) {
      return ::testing::AssertionFailure() << "no About box:\n" << tmux.Capture();
    }
    tmux.SendKey("Enter");
    if (!tmux.WaitFor("Number of sites:")) {
      return ::testing::AssertionFailure() << "no status line:\n" << tmux.Capture();
    }
    return ::testing::AssertionSuccess();
  }

  // Waits for `text`; the failure message shows the screen.
  ::testing::AssertionResult Shows(const std::string& text) {
    if (tmux.WaitFor(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on the screen:\n"
                                         << tmux.Capture();
  }
  ::testing::AssertionResult Hides(const std::string& text) {
    if (tmux.WaitForGone(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" stays on the screen:\n"
                                         << tmux.Capture();
  }

  void Type(const std::string& text) { tmux.SendText(text); }
  void Press(const std::string& key) { tmux.SendKey(key); }

  // A press and release of the left button on a cell, as xterm reports it
  // in SGR mode (coordinates from 1).
  void Click(Cell at) { tmux.SendText(ClickReport(at)); }
  // Both clicks in one write, so that they reach the program together and
  // its double-click interval cannot be missed on a loaded machine.
  void DoubleClick(Cell at) { tmux.SendText(ClickReport(at) + ClickReport(at)); }

  static std::string ClickReport(Cell at) {
    const std::string where = std::to_string(at.col + 1) + ";" + std::to_string(at.row + 1);
    return "\x1b[<0;" + where + "M\x1b[<0;" + where + "m";
  }

  // The program's exit status once it has ended.
  std::optional<int> ExitStatus() {
    const std::string path = status_file_.File("status");
    const auto complete = [&] {
      const std::string text = ReadBytes(path);
      return !text.empty() && text.back() == '\n';
    };
    if (!PollUntil(complete)) return std::nullopt;
    return std::stoi(ReadBytes(path));
  }

  std::string File(const std::string& name) const { return dir.File(name); }
  // The installed program, as a shell word.
  static std::string Program() { return ShellQuote(installation_->program()); }
  // $XDG_CONFIG_HOME of the program.
  std::string UserConfig(const std::string& name) const { return user_config_.File(name); }
  static const Installation& installation() { return *installation_; }

  TempDir dir;
  TmuxSession tmux;

 private:
  static inline std::unique_ptr<Installation> installation_;
  TempDir status_file_;  // outside the program's folder, which tests compare
  TempDir user_config_;
};

}  // namespace scenarios
