#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/fault_injection.h"
#include "platform/text_files.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using platform_test::RunInChild;
using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::ScopedChdir;
using testing_support::TempDir;
using testing_support::WriteBytes;

OutputOptions Mode(OutputMode mode, const RecordFile* data_file = nullptr) {
  OutputOptions options;
  options.mode = mode;
  options.data_file = data_file;
  return options;
}

Status WriteFile(const std::string& path, OutputMode mode, const std::string& text,
                 const RecordFile* data_file = nullptr) {
  OutputFile out;
  if (Status s = out.Open(path, Mode(mode, data_file)); !s.ok()) return s;
  IgnoreError(out.Write(text), "Close reports the first failure, writes included");
  return out.Close();
}

TEST(OutputFileTest, ReplaceMakesAPrivateFileOnlyAtClose) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteBytes(path, "old contents that are longer");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  OutputFile out;
  ASSERT_TRUE(out.Open(path, Mode(OutputMode::kReplace)).ok());
  EXPECT_TRUE(out.is_open());
  ASSERT_TRUE(out.Write("hello\r\n").ok());
  ASSERT_TRUE(out.Write(std::string(200000, 'x')).ok());
  EXPECT_EQ(ReadBytes(path), "old contents that are longer") << "the old file stays until Close";
  ASSERT_TRUE(out.Close().ok());
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(ReadBytes(path), "hello\r\n" + std::string(200000, 'x'));
  EXPECT_EQ(FileMode(path), 0600);
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
  EXPECT_TRUE(out.Close().ok());  // closing twice does nothing
}

TEST(OutputFileTest, AnAbandonedOutputLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteBytes(path, "old");
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(path, Mode(OutputMode::kReplace)).ok());
    ASSERT_TRUE(out.Write("half of it").ok());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

TEST(OutputFileTest, AppendCopiesTheOldContentsFirst) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  struct Case {
    OutputMode mode;
    std::string before, written, after;
  };
  const std::string big(300000, 'b');  // more than one copy block
  const Case cases[] = {
      {OutputMode::kAppend, "abc\x1A", "de",
       "abc\x1A"
       "de"},
      {OutputMode::kAppend, big, "e", big + "e"},
      {OutputMode::kAppendBeforeCtrlZ, "abc\x1A", "de", "abcde"},
      {OutputMode::kAppendBeforeCtrlZ, "abc", "de", "abcde"},
      {OutputMode::kAppendBeforeCtrlZ,
       "a\x1A"
       "b",
       "c",
       "a\x1A"
       "bc"},  // only a last byte counts
      {OutputMode::kAppendBeforeCtrlZ, "abc\x1A\x1A", "d",
       "abc\x1A"
       "d"},
      {OutputMode::kAppendBeforeCtrlZ, "\x1A", "x", "x"},
      {OutputMode::kAppendBeforeCtrlZ, big + "\x1A", "x", big + "x"},
      {OutputMode::kAppendBeforeCtrlZ, "", "x", "x"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.before);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    ASSERT_TRUE(WriteFile(path, c.mode, c.written).ok());
    EXPECT_EQ(ReadBytes(path), c.after) << c.before.substr(0, 10);
    EXPECT_EQ(FileMode(path), 0600) << "an appended file holds passwords too";
  }
  for (const OutputMode mode : {OutputMode::kAppend, OutputMode::kAppendBeforeCtrlZ}) {
    const std::string fresh = dir.File("fresh.txt");
    std::remove(fresh.c_str());
    ASSERT_TRUE(WriteFile(fresh, mode, "n").ok());
    EXPECT_EQ(ReadBytes(fresh), "n");
    EXPECT_EQ(FileMode(fresh), 0600);
  }
}

TEST(OutputFileTest, AnUnreadableFileIsNotAppendedToAndStaysWhole) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir.File("wo.txt");
  WriteBytes(path, "abc");
  std::filesystem::permissions(path, std::filesystem::perms::owner_write);
  EXPECT_EQ(WriteFile(path, OutputMode::kAppend, "d").code(), EACCES);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(path), "abc");
}

TEST(OutputFileTest, ALinkIsFollowedAndStays) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string real = dir.File("real/list.txt");
  WriteBytes(real, "old");
  std::filesystem::create_symlink("real/list.txt", dir.File("link.txt"));
  std::filesystem::create_symlink(dir.File("link.txt"), dir.File("link2.txt"));
  ASSERT_TRUE(WriteFile(dir.File("link2.txt"), OutputMode::kAppend, "+new").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link2.txt")));
  EXPECT_EQ(ReadBytes(real), "old+new");
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
  EXPECT_FALSE(Exists(dir.File(std::string("real/") + kWorkFileName)));

  // A dangling link: the file is made where it leads.
  std::filesystem::create_symlink("real/new.txt", dir.File("dangling.txt"));
  ASSERT_TRUE(WriteFile(dir.File("dangling.txt"), OutputMode::kReplace, "made").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.txt")));
  EXPECT_EQ(ReadBytes(dir.File("real/new.txt")), "made");

  std::filesystem::create_symlink("loop.txt", dir.File("loop.txt"));
  EXPECT_EQ(WriteFile(dir.File("loop.txt"), OutputMode::kReplace, "x").code(), ELOOP);
}

TEST(OutputFileTest, AFifoIsWrittenDirectlyAndNeverWaitedOn) {
  TempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Status nobody = WriteFile(fifo, OutputMode::kReplace, "x");
  EXPECT_EQ(nobody.code(), ENXIO);
  EXPECT_EQ(nobody.message(), fifo + ": no program reads this FIFO");

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(WriteFile(fifo, OutputMode::kAppend, "through the pipe").ok());
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 16);
  EXPECT_EQ(std::string(buffer), "through the pipe");
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "a FIFO is never renamed over";
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

TEST(OutputFileTest, DevicesTakeTheirBytesDirectly) {
  EXPECT_TRUE(WriteFile("/dev/null", OutputMode::kAppendBeforeCtrlZ, "discarded").ok());
  // A device that is always full: the failure comes back, naming it.
  const Status full = WriteFile("/dev/full", OutputMode::kReplace, "x");
  EXPECT_EQ(full.code(), ENOSPC);
  EXPECT_EQ(full.message(), "/dev/full: No space left on device");
}

TEST(OutputFileTest, FailuresComeBackNamingTheTarget) {
  TempDir dir;
  const Status missing = WriteFile(dir.File("missing/out.txt"), OutputMode::kReplace, "x");
  EXPECT_EQ(missing.code(), ENOENT);
  EXPECT_EQ(missing.message().rfind(dir.File("missing/out.txt") + ": No such file or directory", 0),
            0u)
      << missing.message();
  EXPECT_EQ(WriteFile(dir.path(), OutputMode::kReplace, "x").code(), EISDIR);
  OutputFile out;
  EXPECT_FALSE(out.Open(dir.File("missing/out.txt"), Mode(OutputMode::kReplace)).ok());
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(out.Write("x").ok());
  EXPECT_TRUE(out.Close().ok());
}

TEST(OutputFileTest, TheFirstWriteFailureSticksAndIsReportedAtClose) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteBytes(path, "old");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, Mode(OutputMode::kReplace)).ok());
  FaultPlan plan;
  plan.CountOnly({FileOp::kWrite});
  plan.FailOnce(1, ENOSPC);
  EXPECT_EQ(out.Write(std::string(100000, 'x')).code(), ENOSPC);
  EXPECT_EQ(out.Write("y").code(), ENOSPC);
  const Status s = out.Close();
  EXPECT_EQ(s.code(), ENOSPC);
  EXPECT_EQ(s.message(), path + ": No space left on device");
  EXPECT_EQ(plan.count(), 1u);
  EXPECT_EQ(ReadBytes(path), "old");
}

// Every file operation of a replacement and of an append failing in turn:
// the target holds the old contents or the new ones, a failure says so with
// the injected reason, and no work file is left.
TEST(OutputFileTest, AFailureAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  const std::string old_text = std::string(70000, 'o');
  const std::string text = std::string(150000, 'n');
  int failures = 0;
  for (const OutputMode mode : {OutputMode::kReplace, OutputMode::kAppend}) {
    const std::string done = mode == OutputMode::kReplace ? text : old_text + text;
    WriteBytes(path, old_text);
    uint64_t steps = 0;
    {
      FaultPlan plan;
      ASSERT_TRUE(WriteFile(path, mode, text).ok());
      steps = plan.count();
    }
    for (uint64_t k = 1; k <= steps; ++k) {
      for (const int error : {EIO, ENOSPC}) {
        WriteBytes(path, old_text);
        Status s;
        {
          FaultPlan plan;
          plan.FailOnce(k, error);
          s = WriteFile(path, mode, text);
        }
        const std::string now = ReadBytes(path);
        if (s.ok() || s.kind() == ErrorKind::kNotDurable) {
          EXPECT_EQ(now, done) << "step " << k;
        } else {
          ++failures;
          EXPECT_EQ(now, old_text) << "step " << k;
          EXPECT_EQ(s.code(), error) << "step " << k << ": " << s.message();
        }
        EXPECT_FALSE(Exists(dir.File(kWorkFileName))) << "step " << k;
      }
    }
  }
  EXPECT_GT(failures, 0);
}

// The open data file under every spelling, and the names that lead to it,
// in every mode: refused before anything is written.
TEST(OutputFileTest, TheOpenDataFileIsNeverATarget) {
  TempDir dir;
  ScopedChdir in_dir(dir.path());
  std::filesystem::create_directory(dir.File("sub"));
  const std::string table(192 * 3, 'r');
  WriteBytes(dir.File("sites.dat"), table);
  RecordFile data;
  ASSERT_TRUE(data.Open("sites.dat").ok());
  std::filesystem::create_symlink("sites.dat", dir.File("link.dat"));
  std::filesystem::create_symlink(dir.File("link.dat"), dir.File("sub/link2.dat"));
  std::filesystem::create_hard_link(dir.File("sites.dat"), dir.File("hard.dat"));
  const std::vector<std::string> spellings = {
      "sites.dat",     "./sites.dat", dir.File("sites.dat"), "link.dat", "sub/../sites.dat",
      "sub/link2.dat", "hard.dat",    "./sub/./../link.dat"};
  for (const std::string& name : spellings) {
    for (const OutputMode mode :
         {OutputMode::kReplace, OutputMode::kAppend, OutputMode::kAppendBeforeCtrlZ}) {
      const Status s = WriteFile(name, mode, "listing text", &data);
      EXPECT_FALSE(s.ok()) << name;
      EXPECT_EQ(s.message(), name + " is the open data file; choose another name");
      EXPECT_EQ(ReadBytes(dir.File("sites.dat")), table) << name;
      EXPECT_FALSE(Exists(dir.File(kWorkFileName))) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.dat")));

  // The data file's name gone from under it (another program moved it): a
  // dangling link to that name, or the name itself, still means the data
  // file's place.
  ASSERT_EQ(rename("sites.dat", "moved.dat"), 0);
  for (const std::string name : {"sites.dat", "link.dat"}) {
    EXPECT_FALSE(WriteFile(name, OutputMode::kReplace, "x", &data).ok()) << name;
    EXPECT_FALSE(Exists(dir.File("sites.dat"))) << name;
  }
  EXPECT_FALSE(WriteFile("moved.dat", OutputMode::kReplace, "x", &data).ok());
  // Any other name is written as usual.
  ASSERT_TRUE(WriteFile("sub/list.txt", OutputMode::kReplace, "x", &data).ok());
  EXPECT_EQ(ReadBytes(dir.File("sub/list.txt")), "x");
}

TEST(OutputFileTest, NamesAreTheSystemsOwnBytes) {
  TempDir dir;
  for (const std::string name : {"caf\xC3\xA9.txt", "x\xE2\x82\xACy.txt", "\xFF\xFE.txt"}) {
    ASSERT_TRUE(WriteFile(dir.File(name), OutputMode::kReplace, "x").ok()) << name;
    EXPECT_EQ(ReadBytes(dir.File(name)), "x") << name;
    EXPECT_TRUE(IsRegularFile(dir.File(name))) << name;
  }
}

TEST(IsPrinterPortNameTest, LptAndAColonInAnyCase) {
  for (const char* name : {"LPT1:", "LPT 2:", "LPT2 :", "LPT2.5:", "lpt1:", "Lpt7:", "LPT:"}) {
    EXPECT_TRUE(IsPrinterPortName(name)) << name;
  }
  for (const char* name : {"LPT1", "LPT1.txt", "list:", " LPT1:", "LP:", "sites.dat"}) {
    EXPECT_FALSE(IsPrinterPortName(name)) << name;
  }
}

TEST(OpenOutputTest, OddPortNamesAreRefusedAndMakeNoFile) {
  TempDir dir;
  ScopedChdir in_dir(dir.path());
  for (const std::string name : {"LPT 2:", "LPT2 :", "LPT2.5:", "LPT4:", "lpt1:"}) {
    Status s;
    EXPECT_EQ(OpenOutput(name, OutputOptions(), &s), nullptr) << name;
    EXPECT_EQ(s.code(), ENODEV);
    EXPECT_EQ(s.message(), name + " is not a printer port (the ports are LPT1:, LPT2: and LPT3:)");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file was made for a port name";
}

TEST(OpenOutputTest, OtherNamesAreFiles) {
  TempDir dir;
  Status s;
  std::unique_ptr<OutputStream> out = OpenOutput(dir.File("list.txt"), OutputOptions(), &s);
  ASSERT_NE(out, nullptr) << s.message();
  ASSERT_TRUE(out->Write("line\r\n").ok());
  ASSERT_TRUE(out->Close().ok());
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "line\r\n");
  EXPECT_EQ(OpenOutput(dir.File("missing/list.txt"), OutputOptions(), &s), nullptr);
  EXPECT_EQ(s.code(), ENOENT);
}

}  // namespace
}  // namespace platform
