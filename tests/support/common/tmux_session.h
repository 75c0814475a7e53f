// A program run inside tmux, for end-to-end tests of the real terminal.
//
// Each session has its own tmux server on a private socket (-S, in a
// temporary folder of its own that is removed with the session), started
// with its own settings: no status line (the pane is the whole 80 x 25
// window), escape-time 0 (an Escape is passed on at once) and
// remain-on-exit (the exit status can be read after the program ends).
// Everything that waits polls the pane with a bounded timeout; nothing
// sleeps to let the program catch up.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"

namespace testing_support {

// Asks done() every 20 ms until it says yes or the timeout passes; returns
// its last answer. For waiting on what a program in tmux does to files.
bool PollUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// A text quoted for /bin/sh.
std::string ShellQuote(const std::string& text);

// A shell command line that runs argv and then writes its exit status into
// status_file. tmux does not always collect the status of a pane's own
// process (the pane can die with it left unreaped), so programs whose status
// matters run under this shell.
std::string CommandReportingStatus(const std::vector<std::string>& argv,
                                   const std::string& status_file);
// Polls until the status file is complete; nothing when the program is still
// running at the timeout.
std::optional<int> WaitForExitStatus(const std::string& status_file);

// The 192 bytes of a site record with only a name and an address.
std::string SiteRecordBytes(const std::string& name, const std::string& address);

class TmuxSession {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  TmuxSession();
  // Kills the session and its server.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts a program in a detached window of rows x cols. A single element
  // of argv is a shell command line; more are run directly, without a shell.
  // env holds "NAME=value" entries for the program. tmux itself runs in the
  // C.UTF-8 locale, which the program inherits unless env says otherwise.
  // Returns false, with the reason in error(), when tmux could not start.
  bool Start(const std::vector<std::string>& argv, const std::string& working_dir = "",
             const std::vector<std::string>& env = {}, int rows = 25, int cols = 80);

  // tmux key names: "Enter", "Escape", "F1", "M-x", "BTab", "PPage", "C-c".
  void SendKeys(const std::vector<std::string>& keys);
  void SendKey(const std::string& key) { SendKeys({key}); }
  // Characters as typed, UTF-8 (no key-name lookup); may include Esc to
  // send raw sequences.
  void SendText(const std::string& text);
  // Text as the terminal pastes it: bracketed (ESC[200~ ... ESC[201~) when
  // the program asked for bracketed paste, as plain keys otherwise.
  void Paste(const std::string& text);

  // The pane's rows as UTF-8 text, trailing blanks removed.
  std::vector<std::string> CaptureLines() const;
  // The rows joined by '\n'.
  std::string Capture() const;
  // Everything the pane holds, its scrollback included, as one text.
  std::string CaptureHistory() const;
  // The rows as the pane shows them, colours and attributes as SGR escape
  // sequences (tmux's own choice of them), blanks kept.
  std::vector<std::string> CaptureStyledLines() const;

  // Polls the capture every 20 ms until it contains (or no longer
  // contains) text, or the timeout passes.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = kDefaultTimeout) const;
  bool WaitForGone(const std::string& text,
                   std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // Polls until the program has ended.
  bool WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // The exit status once the program has ended normally; nothing while it
  // runs or when a signal ended it.
  std::optional<int> ExitStatus() const;

  // A tmux format about the pane ("#{pane_pid}", "#{alternate_on}").
  std::string Query(const std::string& format) const;
  // Any tmux command on this session's server ({"set", "-s",
  // "set-clipboard", "on"}, {"show-buffer"}): what it wrote, or nothing
  // when it failed.
  std::optional<std::string> Command(const std::vector<std::string>& args) const;
  void Resize(int rows, int cols);

  // Ends the session and the server; safe to call twice.
  void Kill();

  const std::string& error() const { return error_; }

 private:
  // Runs tmux on this session's socket; returns its exit status and puts
  // what it wrote to stdout in *output when given.
  int Tmux(const std::vector<std::string>& args, std::string* output = nullptr) const;

  TempDir dir_;
  std::string socket_;
  std::string config_;
  bool started_ = false;
  std::string error_;
};

}  // namespace testing_support
