// The real executable killed (SIGKILL) at random instants while it rewrites
// a table of 5,000 sites: sorting, deleting marked sites, replacing them by
// an import. It runs on a pseudo-terminal (80 x 25, TERM=xterm) and gets its
// keys as a terminal sends them. After every kill the data file must be
// byte for byte the old table or the new one, and the next start must open
// it, show its first screen, exit with status 0 on Enter and x, and leave it
// as it was, whatever work file the kill left beside it. The same runs on
// an encrypted data file: after every kill it is byte for byte the old
// encrypted file or an encrypted file of the new table, never plain, and no
// work file holds sites in clear.
//
// Several workers run side by side, each in a folder of its own, from a
// fixed seed. LV_SOAK_KILLS sets the number of kills (scripts/soak.sh runs
// many more), LV_SOAK_SEALED_KILLS those on the encrypted file,
// LV_SOAK_WORKERS the number of workers, LV_SOAK_SEED the seed. A long-field
// file (LV_SOAK_LONG_KILLS) is sorted and has sites deleted the same way.
// Every wait on the program is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/common/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr char kWorkFile[] = "linkvlt.$$$";
constexpr milliseconds kStartTimeout{15000};
constexpr milliseconds kExitTimeout{15000};
constexpr milliseconds kRewriteTimeout{60000};
constexpr int kSites = 5000;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtol(text, nullptr, 10);
}

// A record of six space-filled fields of 32, 60, 15, 15, 15 and 55 bytes.
std::string Record(const std::vector<std::string>& fields) {
  static constexpr size_t kWidths[] = {32, 60, 15, 15, 15, 55};
  std::string record;
  for (size_t i = 0; i < 6; ++i) {
    std::string field = i < fields.size() ? fields[i] : "";
    field.resize(kWidths[i], ' ');
    record += field;
  }
  return record;
}

struct Tables {
  std::vector<std::string> old_records;
  std::vector<std::string> imported;  // the records of the import file
  std::string import_text;
};

Tables MakeTables() {
  Tables t;
  std::mt19937 random(20240601u);
  auto word = [&random](size_t length) {
    std::string w;
    for (size_t i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + random() % 26));
    return w;
  };
  for (int i = 0; i < kSites; ++i) {
    t.old_records.push_back(
        Record({word(12), "http://" + word(20) + ".example", "web", word(8), word(10), word(30)}));
  }
  for (int i = 0; i < 3000; ++i) {
    const std::vector<std::string> fields = {
        "imported " + word(10), "http://" + word(16), "", "", "", word(20)};
    t.imported.push_back(Record(fields));
    for (const std::string& field : fields) t.import_text += field + "\r\n";
  }
  return t;
}

std::string Join(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

struct Operation {
  const char* name;
  std::string keys;  // after the Enter that dismisses the About box
  std::string new_table;
};

std::vector<Operation> MakeOperations(const Tables& t) {
  std::vector<std::string> sorted = t.old_records;
  std::sort(sorted.begin(), sorted.end());  // whole records, byte by byte
  std::vector<std::string> unmarked = t.old_records;
  unmarked.erase(unmarked.begin() + 2);  // records 1 and 3
  unmarked.erase(unmarked.begin());
  const std::string down = "\x1bOB";  // xterm's cursor keys in keypad mode
  const std::string del = "\x1b[3~";
  return {
      {"sort", "s", Join(sorted)},
      {"delete marked", "l " + down + down + " " + del + "\r", Join(unmarked)},
      {"import replace", "irIN.TXT\r", Join(t.imported)},
  };
}

// One run of the program on a pseudo-terminal.
class PtyProgram {
 public:
  PtyProgram() = default;
  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(kExitTimeout);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // The program on SITES.DAT, or with `arguments` in its place; a
  // non-empty `passphrases` is handed over on descriptor 3, whose number
  // the arguments then give to --passphrase-fd.
  bool Start(const std::string& folder, std::vector<std::string> arguments = {"SITES.DAT"},
             const std::string& passphrases = "") {
    std::vector<std::string> env_strings = {"TERM=xterm"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TERM=", 0) == 0 || entry.rfind("LINES=", 0) == 0 ||
          entry.rfind("COLUMNS=", 0) == 0) {
        continue;
      }
      env_strings.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& entry : env_strings) env.push_back(entry.data());
    env.push_back(nullptr);
    arguments.insert(arguments.begin(), LV_EXE);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int lines[2] = {-1, -1};
    if (!passphrases.empty()) {
      // A few short lines fit in the pipe before anyone reads them.
      if (pipe2(lines, O_CLOEXEC) != 0) return false;
      const bool written = write(lines[1], passphrases.data(), passphrases.size()) ==
                           static_cast<ssize_t>(passphrases.size());
      close(lines[1]);
      if (!written) {
        close(lines[0]);
        return false;
      }
    }

    // Close-on-exec from the start: the other workers start programs at the
    // same time, and none of them may inherit this terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    char slave[128];
    if (ptsname_r(master_, slave, sizeof slave) != 0) return false;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) return false;

    // A new session whose first terminal opened becomes its controlling
    // one: the terminal's side as standard input, output and error.
    // posix_spawn rather than fork: it does not copy the test's memory map,
    // which under AddressSanitizer is large.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, slave, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    if (lines[0] >= 0) posix_spawn_file_actions_adddup2(&actions, lines[0], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (lines[0] >= 0) close(lines[0]);
    if (spawned != 0) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  // Reads what the program writes until `text` has appeared (true) or the
  // deadline passes.
  bool WaitFor(const std::string& text, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
      if (!ReadSome(deadline)) return output_.find(text) != std::string::npos;
    }
    return true;
  }

  // Keeps reading (so the program never blocks on a full terminal) until
  // the time comes.
  void DrainUntil(Clock::time_point when) {
    while (Clock::now() < when && ReadSome(when)) {
    }
  }

  void Send(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }

  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }

  // The wait status once the program has ended, nothing on timeout.
  std::optional<int> WaitExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return status;
      }
      if (done < 0 || Clock::now() >= deadline) return std::nullopt;
      // The program's last output must not stop it from ending.
      ReadSome(std::min(deadline, Clock::now() + milliseconds(5)));
    }
  }

  const std::string& output() const { return output_; }

 private:
  // One read, waiting at most until `deadline`; false at the deadline or
  // once the terminal has closed.
  bool ReadSome(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
    if (ready < 0) return false;
    if (ready == 0) return true;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      // The slave side is gone (EIO); nothing more will come.
      std::this_thread::sleep_until(std::min(deadline, Clock::now() + milliseconds(1)));
      return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

constexpr char kAboutPrompt[] = "continue.";  // "Press ESC or CR to continue."

struct FileId {
  bool exists = false;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileId& o) const {
    return exists == o.exists && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileId IdOf(const std::string& path) {
  FileId id;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  return id;
}

struct WorkerResult {
  int kills = 0;
  int mid_rewrite = 0;  // the kill found the program writing its work file
  int kept_old = 0;
  int got_new = 0;
  int records_lost = 0;  // kills after which the file was neither table
  std::vector<std::string> problems;
};

// An encrypted data file opens with this passphrase, handed over on a
// descriptor as a script would.
constexpr char kPassphraseLine[] = "soak passphrase\n";
const std::vector<std::string> kSealedStart = {"--passphrase-fd", "3", "SITES.DAT"};

class Worker {
 public:
  // `sealed`: the data file is encrypted, by the program itself and with its
  // own key settings, before the first run; `long_layout`: it is turned into
  // the long-field layout (--long) first.
  Worker(const Tables& tables, const std::vector<Operation>& ops, uint32_t seed, bool sealed,
         bool long_layout)
      : old_table_(Join(tables.old_records)),
        plain_old_table_(old_table_),
        ops_(ops),
        random_(seed),
        sealed_(sealed),
        long_(long_layout),
        clear_marks_({tables.old_records.front().substr(0, 32), "imported "}) {
    WriteBytes(dir_.File("IN.TXT"), tables.import_text);
  }

  WorkerResult Run(int kills) {
    if (sealed_ && !Seal()) return result_;
    if (long_ && !TurnLong()) return result_;
    std::vector<milliseconds> spans;
    for (const Operation& op : ops_) {
      spans.push_back(Calibrate(op));
      if (!result_.problems.empty()) return result_;
    }
    for (int i = 0; i < kills && result_.problems.size() < 5; ++i) {
      const size_t which = static_cast<size_t>(i) % ops_.size();
      KillOnce(ops_[which], spans[which]);
    }
    return result_;
  }

 private:
  std::string Data() const { return ReadBytes(dir_.File("SITES.DAT")); }

  // Runs the program with these arguments to its end; true for status 0.
  bool RunToEnd(const std::vector<std::string>& arguments) {
    PtyProgram program;
    if (!program.Start(dir_.path(), arguments, kPassphraseLine)) return false;
    const std::optional<int> status = program.WaitExit(kStartTimeout);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  bool Seal() {
    WriteBytes(dir_.File("SITES.DAT"), plain_old_table_);
    if (!RunToEnd({"--encrypt", "--passphrase-fd", "3", "SITES.DAT"})) {
      result_.problems.push_back("--encrypt failed");
      return false;
    }
    old_table_ = Data();
    return true;
  }

  bool TurnLong() {
    WriteBytes(dir_.File("SITES.DAT"), plain_old_table_);
    if (!RunToEnd({"--long", "SITES.DAT"})) {
      result_.problems.push_back("--long failed");
      return false;
    }
    old_table_ = Data();
    return true;
  }

  // The records a data file holds: its bytes, or those --decrypt makes of a
  // copy of an encrypted one, or --dos of a long-field one; "" for an
  // encrypted file that does not open, for a plain file where an encrypted
  // one belongs, and for a long-field file that does not read.
  std::string Records(const std::string& data) {
    if (long_) {
      if (data.rfind("\x1aLVLONG\n", 0) != 0) return "";
      if (data == old_table_) return plain_old_table_;
      WriteBytes(dir_.File("CHECK.DAT"), data);
      if (!RunToEnd({"--dos", "CHECK.DAT"})) return "";
      return ReadBytes(dir_.File("CHECK.DAT"));
    }
    if (!sealed_) return data;
    if (data.rfind("\x89LVSEAL\x1a", 0) != 0) return "";
    if (data == old_table_) return plain_old_table_;
    WriteBytes(dir_.File("CHECK.DAT"), data);
    if (!RunToEnd({"--decrypt", "--passphrase-fd", "3", "CHECK.DAT"})) return "";
    return ReadBytes(dir_.File("CHECK.DAT"));
  }

  // For an encrypted file, a work file left behind must not hold sites in
  // clear.
  void CheckWorkFile(const Operation& op) {
    if (!sealed_) return;
    const std::string work = ReadBytes(dir_.File(kWorkFile));
    for (const std::string& mark : clear_marks_) {
      if (work.find(mark) != std::string::npos) Problem(op, "the work file holds sites in clear");
    }
  }

  void Problem(const Operation& op, const std::string& what) {
    result_.problems.push_back(std::string(op.name) + ": " + what);
  }

  bool StartToAbout(PtyProgram& program, const Operation& op) {
    const bool started = sealed_ ? program.Start(dir_.path(), kSealedStart, kPassphraseLine)
                                 : program.Start(dir_.path());
    if (!started) {
      Problem(op, "the program could not be started");
      return false;
    }
    if (!program.WaitFor(kAboutPrompt, kStartTimeout)) {
      Problem(op, "no first screen; the program wrote: " + program.output().substr(0, 300));
      return false;
    }
    return true;
  }

  // A run to the end of the rewrite, which gives both the time from the
  // keys to the rename (kills are spread over a little more than that) and
  // a check that the keys do what the new table says.
  milliseconds Calibrate(const Operation& op) {
    WriteBytes(dir_.File("SITES.DAT"), old_table_);
    PtyProgram program;
    if (!StartToAbout(program, op)) return {};
    const FileId before = IdOf(dir_.File("SITES.DAT"));
    const auto sent = Clock::now();
    program.Send("\r" + op.keys);
    const auto deadline = sent + kRewriteTimeout;
    while (IdOf(dir_.File("SITES.DAT")).ino == before.ino && Clock::now() < deadline) {
      program.DrainUntil(Clock::now() + milliseconds(1));
    }
    const auto span = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    program.Kill();
    program.WaitExit(kExitTimeout);
    if (Records(Data()) != op.new_table) Problem(op, "the keys did not give the new table");
    return std::max(span, milliseconds(1));
  }

  void KillOnce(const Operation& op, milliseconds span) {
    if (Data() != old_table_) WriteBytes(dir_.File("SITES.DAT"), old_table_);
    // A work file an earlier kill left stays where it is: the program must
    // cope with it.
    const FileId work_before = IdOf(dir_.File(kWorkFile));
    std::uniform_int_distribution<long> delay(0, span.count() * 5 / 4);
    {
      PtyProgram program;
      if (!StartToAbout(program, op)) return;
      program.Send("\r" + op.keys);
      program.DrainUntil(Clock::now() + milliseconds(delay(random_)));
      program.Kill();
      if (!program.WaitExit(kExitTimeout)) {
        Problem(op, "a killed program did not end");
        return;
      }
    }
    ++result_.kills;
    const FileId work_after = IdOf(dir_.File(kWorkFile));
    if (work_after.exists && !(work_after == work_before)) ++result_.mid_rewrite;
    if (work_after.exists) CheckWorkFile(op);

    const std::string data = Data();
    if (data == old_table_) {
      ++result_.kept_old;
    } else if (Records(data) == op.new_table) {
      ++result_.got_new;
    } else {
      ++result_.records_lost;
      Problem(op, "after a kill the data file holds " + std::to_string(data.size()) +
                      " bytes that are neither table");
      return;
    }
    NextStartWorks(op, data);
  }

  void NextStartWorks(const Operation& op, const std::string& data) {
    PtyProgram program;
    if (!StartToAbout(program, op)) return;
    program.Send("\rx");
    const std::optional<int> status = program.WaitExit(kExitTimeout);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
      Problem(op, "the start after a kill did not exit with 0");
    }
    if (Data() != data) Problem(op, "the start after a kill changed the data file");
  }

  TempDir dir_;
  std::string old_table_;  // the data file's bytes before each run
  const std::string plain_old_table_;
  const std::vector<Operation>& ops_;
  std::mt19937 random_;
  const bool sealed_;
  const bool long_;
  const std::vector<std::string> clear_marks_;  // bytes of sites as they are in clear
  WorkerResult result_;
};

// `kills` kills spread over `workers` workers; a failure for every problem.
void Soak(long kills, long workers, bool sealed, bool long_layout = false) {
  const uint32_t seed = static_cast<uint32_t>(EnvNumber("LV_SOAK_SEED", 1));
  const Tables tables = MakeTables();
  std::vector<Operation> ops = MakeOperations(tables);
  // A long-field file is sorted and has sites deleted here.
  if (long_layout) {
    std::erase_if(ops,
                  [](const Operation& op) { return std::string(op.name) == "import replace"; });
  }

  std::vector<WorkerResult> results(static_cast<size_t>(workers));
  std::vector<std::thread> threads;
  for (long w = 0; w < workers; ++w) {
    const int share = static_cast<int>(kills / workers + (w < kills % workers ? 1 : 0));
    threads.emplace_back([&, w, share] {
      Worker worker(tables, ops, seed * 7919u + static_cast<uint32_t>(w), sealed, long_layout);
      results[static_cast<size_t>(w)] = worker.Run(share);
    });
  }
  for (std::thread& t : threads) t.join();

  WorkerResult total;
  for (const WorkerResult& r : results) {
    total.kills += r.kills;
    total.mid_rewrite += r.mid_rewrite;
    total.kept_old += r.kept_old;
    total.got_new += r.got_new;
    total.records_lost += r.records_lost;
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
  }
  std::printf(
      "[ soak     ] %s%sseed %u, %ld workers: %d kills, %d mid-rewrite, %d kept the old "
      "table, %d had the new one, %d lost records\n",
      long_layout ? "long, " : "", sealed ? "encrypted, " : "", seed, workers, total.kills,
      total.mid_rewrite, total.kept_old, total.got_new, total.records_lost);
  ::testing::Test::RecordProperty("kills", total.kills);
  ::testing::Test::RecordProperty("mid_rewrite", total.mid_rewrite);
  EXPECT_EQ(total.kills, kills);
  EXPECT_EQ(total.records_lost, 0);
  // Kills that all fell before or after the rewrite would prove nothing.
  EXPECT_GT(total.mid_rewrite, 0);
  EXPECT_GT(total.kept_old, 0);
  EXPECT_GT(total.got_new, 0);
}

long Workers(long kills, unsigned most) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(EnvNumber("LV_SOAK_WORKERS", std::min(most, cores)), 1L, kills);
}

TEST(CrashSoakTest, KilledAtRandomInstantsTheDataFileIsTheOldTableOrTheNew) {
  const long kills = std::max(1L, EnvNumber("LV_SOAK_KILLS", 1000));
  Soak(kills, Workers(kills, 8), false);
}

// Every start of an encrypted file derives its key (256 MiB, a good part of
// a second), and every new table is checked with --decrypt: fewer kills
// (LV_SOAK_SEALED_KILLS) and workers.
TEST(CrashSoakTest, AnEncryptedFileKilledAtRandomIsTheOldSealedTableOrTheNew) {
  const long kills = std::max(1L, EnvNumber("LV_SOAK_SEALED_KILLS", 30));
  Soak(kills, Workers(kills, 4), true);
}

// The same on a long-field file (turned with --long first), each new table
// read back with --dos (LV_SOAK_LONG_KILLS kills).
TEST(CrashSoakTest, ALongFieldFileKilledAtRandomIsTheOldTableOrTheNew) {
  const long kills = std::max(1L, EnvNumber("LV_SOAK_LONG_KILLS", 200));
  Soak(kills, Workers(kills, 8), false, /*long_layout=*/true);
}

}  // namespace
