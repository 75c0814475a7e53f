#include "support/common/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};
constexpr char kSession[] = "lv";

// The environment tmux runs in: ours, minus anything tying it to a tmux the
// tests may themselves run in, in a UTF-8 locale so that tmux keeps the
// pane's characters as UTF-8.
//
// A sanitizer build's programs run there without the leak check: every
// session ends by taking the terminal away, and the check at that exit stops
// the program with ptrace from a forked child, which can deadlock with the
// hang-up and leave both spinning for good. The tests that run in-process
// keep the check.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  std::string asan_options;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "TMUX" || name == "TMUX_PANE" || name == "LC_ALL" || name == "LANG") continue;
    if (name == "ASAN_OPTIONS") {
      asan_options = entry.substr(name.size() + 1) + ":";
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("LC_ALL=C.UTF-8");
  env.push_back("LANG=C.UTF-8");
  env.push_back("ASAN_OPTIONS=" + asan_options + "detect_leaks=0");
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::string TrimRight(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

TmuxSession::TmuxSession() {
  // The socket lives in the session's own folder: no other server can be
  // reached by mistake, and it goes when the folder does.
  socket_ = dir_.File("tmux.sock");
  config_ = dir_.File("tmux.conf");
  WriteBytes(config_,
             "set -g status off\n"
             "set -g escape-time 0\n"
             "set -g remain-on-exit on\n"
             "set -g default-terminal screen\n"
             "set -g default-shell /bin/sh\n"
             "set -g history-limit 0\n");
}

TmuxSession::~TmuxSession() { Kill(); }

int TmuxSession::Tmux(const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", config_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = TmuxEnvironment();
  std::vector<char*> c_argv = CStrings(argv);
  std::vector<char*> c_env = CStrings(env);

  int out[2];
  if (pipe(out) != 0) return -1;
  const std::string err_path = dir_.File("tmux.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, c_argv.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(out[0]);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TmuxSession::Start(const std::vector<std::string>& argv, const std::string& working_dir,
                        const std::vector<std::string>& env, int rows, int cols) {
  std::vector<std::string> args = {
      "new-session", "-d", "-s", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows)};
  if (!working_dir.empty()) {
    args.push_back("-c");
    args.push_back(working_dir);
  }
  for (const auto& entry : env) {
    args.push_back("-e");
    args.push_back(entry);
  }
  args.push_back("--");
  args.insert(args.end(), argv.begin(), argv.end());
  // A server told to stop a moment ago may still answer on the socket and
  // refuse the new session: try again for a while before giving up.
  if (!PollUntil([&] { return Tmux(args) == 0; }, std::chrono::milliseconds(3000))) {
    error_ = "tmux new-session failed: " + ReadBytes(dir_.File("tmux.err"));
    return false;
  }
  started_ = true;
  return true;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSession};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendText(const std::string& text) {
  Tmux({"send-keys", "-t", kSession, "-l", "--", text});
}

void TmuxSession::Paste(const std::string& text) {
  Tmux({"set-buffer", "-b", "lv-paste", "--", text});
  Tmux({"paste-buffer", "-p", "-d", "-b", "lv-paste", "-t", kSession});
}

std::optional<std::string> TmuxSession::Command(const std::vector<std::string>& args) const {
  std::string output;
  if (Tmux(args, &output) != 0) return std::nullopt;
  return output;
}

std::vector<std::string> TmuxSession::CaptureLines() const {
  std::string text;
  Tmux({"capture-pane", "-p", "-t", kSession}, &text);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(TrimRight(line));
  return lines;
}

std::string TmuxSession::CaptureHistory() const {
  std::string text;
  // -J: a line the terminal wrapped comes back whole.
  Tmux({"capture-pane", "-p", "-J", "-S", "-", "-E", "-", "-t", kSession}, &text);
  return text;
}

std::vector<std::string> TmuxSession::CaptureStyledLines() const {
  std::string text;
  Tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession}, &text);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TmuxSession::Capture() const {
  std::string joined;
  for (const auto& line : CaptureLines()) {
    if (!joined.empty()) joined.push_back('\n');
    joined += line;
  }
  return joined;
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  return PollUntil([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::WaitForGone(const std::string& text, std::chrono::milliseconds timeout) const {
  return PollUntil([&] { return Capture().find(text) == std::string::npos; }, timeout);
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  return PollUntil([&] { return Query("#{pane_dead}") == "1"; }, timeout);
}

std::optional<int> TmuxSession::ExitStatus() const {
  if (Query("#{pane_dead}") != "1") return std::nullopt;
  // tmux may show the pane dead a moment before it has the status; a pane
  // ended by a signal has a signal number instead.
  std::string status;
  PollUntil(
      [&] {
        status = Query("#{pane_dead_status}");
        return !status.empty() || !Query("#{pane_dead_signal}").empty();
      },
      std::chrono::milliseconds(2000));
  if (status.empty()) return std::nullopt;
  return std::stoi(status);
}

std::string TmuxSession::Query(const std::string& format) const {
  std::string text;
  Tmux({"display-message", "-p", "-t", kSession, format}, &text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void TmuxSession::Resize(int rows, int cols) {
  Tmux({"resize-window", "-t", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxSession::Kill() {
  if (!started_) return;
  started_ = false;
  Tmux({"kill-server"});
  // kill-server returns before the server has gone; wait until it no longer
  // answers, so that the next Start meets no dying server.
  PollUntil([&] { return Tmux({"list-sessions"}) != 0; }, std::chrono::milliseconds(3000));
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

std::string CommandReportingStatus(const std::vector<std::string>& argv,
                                   const std::string& status_file) {
  std::string line;
  for (const auto& arg : argv) line += ShellQuote(arg) + " ";
  return line + "; echo $? > " + ShellQuote(status_file);
}

std::optional<int> WaitForExitStatus(const std::string& status_file) {
  const auto complete = [&] {
    const std::string text = ReadBytes(status_file);
    return !text.empty() && text.back() == '\n';
  };
  if (!PollUntil(complete)) return std::nullopt;
  return std::stoi(ReadBytes(status_file));
}

std::string SiteRecordBytes(const std::string& name, const std::string& address) {
  std::string r(192, ' ');
  r.replace(0, std::min<size_t>(name.size(), 32), name.substr(0, 32));
  r.replace(32, std::min<size_t>(address.size(), 60), address.substr(0, 60));
  return r;
}

}  // namespace testing_support
