// Every form of output the user can ask for, driven by keys through the
// whole program: pointed at the open data file under any spelling it is
// refused in the "Error" window and the table stays whole; pointed at a
// full disk (a small file system of its own) it reports the failure and
// leaves the old file whole.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/work_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

const std::vector<SiteFields> kTable = {{"alpha", "http://a", "t", "ann", "secret", "c"},
                                        {"bravo", "http://b"}};

struct OutputForm {
  const char* name;
  // Keys from the main menu that send the output to `target`; the windows
  // that follow are answered by the test.
  std::function<void(tk::HeadlessBackend&, const std::string& target)> keys;
  const char* headline;  // the Error window's first line
};

std::vector<OutputForm> OutputForms() {
  using B = tk::HeadlessBackend;
  return {
      {"text listing",
       [](B& b, const std::string& target) {
         b.PushKeys({'p', 't', tk::kKeyEnter});
         b.PushText(target);
         b.PushKey(tk::kKeyEnter);
       },
       "The listing could not be written:"},
      {"HTML listing",
       [](B& b, const std::string& target) {
         b.PushKeys({'p', 'h', tk::kKeyEnter});
         b.PushText(target);
         b.PushKey(tk::kKeyEnter);
       },
       "The listing could not be written:"},
      {"record printout",
       [](B& b, const std::string& target) {
         b.PushKeys({'l', tk::kKeyEnter, 'p', tk::kKeyTab, tk::kKeyTab});
         b.PushText(target);
         b.PushKey(tk::kKeyEnter);
       },
       "The record could not be printed:"},
      {"export, replace",
       [](B& b, const std::string& target) {
         b.PushKey('e');
         b.PushText(target);
         b.PushKeys({tk::kKeyEnter, 'r'});
       },
       "The sites could not be exported:"},
      {"export, append",
       [](B& b, const std::string& target) {
         b.PushKey('e');
         b.PushText(target);
         b.PushKeys({tk::kKeyEnter, 'a'});
       },
       "The sites could not be exported:"},
  };
}

class OutputsTest : public ProgramTest {
 protected:
  // Runs the program on SITES.DAT with the output's keys, then a key for
  // the window they lead to; returns the screen that window was on.
  std::string RunOutput(const OutputForm& form, const std::string& target) {
    std::string shot;
    backend.PushKey(tk::kKeyEnter);  // the About box
    // The notice that a change keeps only this name of the file.
    if (std::filesystem::hard_link_count(dir.File("SITES.DAT")) > 1) {
      backend.PushKey(tk::kKeyEnter);
    }
    form.keys(backend, target);
    backend.PushAction([&] { shot = backend.screen().ToString(); });
    backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc, tk::kKeyEsc, tk::kKeyEsc});
    EXPECT_EQ(RunProgram({"SITES.DAT"}), 0) << errors.str();
    while (!backend.script_done()) backend.ReadInput();
    return shot;
  }

  static bool Has(const std::string& shot, std::string_view text) {
    return shot.find(text) != std::string::npos;
  }
};

TEST_F(OutputsTest, TheOpenDataFileIsNeverAnOutputUnderAnySpelling) {
  WriteSites(kTable);
  ASSERT_EQ(symlink("SITES.DAT", dir.File("LINK.DAT").c_str()), 0);
  ASSERT_EQ(link(dir.File("SITES.DAT").c_str(), dir.File("HARD.DAT").c_str()), 0);
  const std::vector<std::string> spellings = {"SITES.DAT", "./SITES.DAT", dir.File("SITES.DAT"),
                                              "LINK.DAT", "HARD.DAT"};
  // The export refuses the name before it asks whether to replace or append
  // (the name is of a file that exists): Enter after the name brings the
  // "Error" window straight away.
  OutputForm export_at_once = {"export, no question first",
                               [](tk::HeadlessBackend& b, const std::string& target) {
                                 b.PushKey('e');
                                 b.PushText(target);
                                 b.PushKey(tk::kKeyEnter);
                               },
                               "The sites could not be exported:"};
  std::vector<OutputForm> forms;
  for (const OutputForm& form : OutputForms()) {
    if (std::string_view(form.name).starts_with("export")) continue;
    forms.push_back(form);
  }
  forms.push_back(export_at_once);
  for (const OutputForm& form : forms) {
    for (const std::string& spelling : spellings) {
      SCOPED_TRACE(std::string(form.name) + " to " + spelling);
      const std::string shot = RunOutput(form, spelling);
      EXPECT_TRUE(Has(shot, "Error")) << shot;
      EXPECT_TRUE(Has(shot, form.headline)) << shot;
      EXPECT_TRUE(Has(shot, spelling + " is the open data file")) << shot;
      EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes(kTable));
      EXPECT_EQ(ReadBytes(dir.File("HARD.DAT")), TableBytes(kTable));
      EXPECT_TRUE(std::filesystem::is_symlink(dir.File("LINK.DAT")));
      EXPECT_FALSE(Exists(dir.File(platform::kWorkFileName)));
    }
  }
}

// Mounting needs root. Run by a user, the test runs itself again as root of
// a user and mount namespace of its own (unshare -rm), where it may mount a
// file system that nobody else sees; the outcome here is that run's.
enum class Rerun { kHere, kDone, kSkipped };

Rerun RunHereAsRoot(std::string* why_skipped) {
  if (geteuid() == 0) return Rerun::kHere;
  constexpr char kInNamespace[] = "LV_TEST_IN_OWN_NAMESPACE";
  if (std::getenv(kInNamespace) != nullptr) {
    *why_skipped = "unshare -r gave no root";
    return Rerun::kSkipped;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kInNamespace) + "=1 unshare -rm '" + self +
                              "' --gtest_filter=" + test->test_suite_name() + "." + test->name() +
                              " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *why_skipped = std::string("popen: ") + std::strerror(errno);
    return Rerun::kSkipped;
  }
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  if (output.find("[==========]") == std::string::npos) {
    // unshare itself failed: none installed, or no user namespaces here.
    *why_skipped = "no mount namespace of its own: " + output;
    return Rerun::kSkipped;
  }
  if (output.find("[  SKIPPED ]") != std::string::npos) {
    *why_skipped = output;
    return Rerun::kSkipped;
  }
  EXPECT_EQ(status, 0) << output;
  return Rerun::kDone;
}

#define RUN_AS_ROOT_OR_SKIP()                            \
  do {                                                   \
    std::string why_skipped;                             \
    switch (RunHereAsRoot(&why_skipped)) {               \
      case Rerun::kHere: break;                          \
      case Rerun::kDone: return;                         \
      case Rerun::kSkipped: GTEST_SKIP() << why_skipped; \
    }                                                    \
  } while (false)

// A reason longer than the Error window is wide goes on over more lines,
// to its last word.
TEST_F(OutputsTest, ALongReasonIsShownWhole) {
  WriteSites(kTable);
  const std::string target = "no-such-folder/a-long-listing-name.txt";
  const std::string shot = RunOutput(OutputForms()[0], target);
  EXPECT_TRUE(Has(shot, target + ": No such")) << shot;
  EXPECT_TRUE(Has(shot, "directory")) << shot;
}

// A small file system mounted for the test, filled to the last block.
class FullDisk {
 public:
  explicit FullDisk(const std::string& at) : at_(at) {
    std::filesystem::create_directory(at_);
    if (mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      error_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Fills what is left with a file of its own, so that the next block
  // written anywhere fails.
  void Fill() const {
    const std::string filler = at_ + "/filler";
    FILE* f = std::fopen(filler.c_str(), "ab");
    const std::string block(4096, 'f');
    while (f != nullptr && std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
           std::fflush(f) == 0) {
    }
    // The last short piece too, byte by byte.
    while (f != nullptr && std::fputc('f', f) != EOF && std::fflush(f) == 0) {
    }
    if (f != nullptr) std::fclose(f);
  }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string error_;
};

TEST_F(OutputsTest, AFullDiskIsReportedAndTheOldFileStaysWhole) {
  RUN_AS_ROOT_OR_SKIP();
  FullDisk disk(dir.File("full"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here: " << disk.error();
  // Larger than what fits in one buffer, so the listing has to reach the disk.
  std::vector<SiteFields> many;
  for (int i = 0; i < 400; ++i) many.push_back({"site" + std::to_string(i), "http://x"});
  const std::string target = "full/OUT.TXT";
  for (const OutputForm& form : OutputForms()) {
    SCOPED_TRACE(form.name);
    WriteSites(many);
    std::remove(dir.File("full/filler").c_str());
    WriteBytes(dir.File(target), "the old file");
    ASSERT_EQ(chmod(dir.File(target).c_str(), 0644), 0);
    disk.Fill();
    const std::string shot = RunOutput(form, target);
    EXPECT_TRUE(Has(shot, form.headline)) << shot;
    EXPECT_TRUE(Has(shot, target + ": No space left on device")) << shot;
    EXPECT_EQ(ReadBytes(dir.File(target)), "the old file");
    EXPECT_EQ(FileMode(dir.File(target)), 0644) << "the old file was not touched";
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes(many));
    EXPECT_FALSE(Exists(dir.File(std::string("full/") + platform::kWorkFileName)));
  }
}

// The backup on a full disk: reported with its name, and the deletion it
// was to protect does not happen.
TEST_F(OutputsTest, ABackupOnAFullDiskStopsTheDeletion) {
  RUN_AS_ROOT_OR_SKIP();
  FullDisk disk(dir.File("full"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here: " << disk.error();
  std::vector<SiteFields> many;
  for (int i = 0; i < 400; ++i) many.push_back({"site" + std::to_string(i), "http://x"});
  WriteSites(many);
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=full/OLD.DAT\r\n");
  WriteBytes(dir.File("full/OLD.DAT"), "the old backup");
  disk.Fill();
  std::string shot;
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDel, tk::kKeyEnter});
  backend.PushAction([&] { shot = backend.screen().ToString(); });
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc, tk::kKeyEsc});
  ASSERT_EQ(RunProgram({"SITES.DAT"}), 0) << errors.str();
  EXPECT_TRUE(Has(shot, "The backup could not be made, so nothing was deleted:")) << shot;
  EXPECT_TRUE(Has(shot, "full/OLD.DAT: No space left on device")) << shot;
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes(many));
  EXPECT_EQ(ReadBytes(dir.File("full/OLD.DAT")), "the old backup");
}

}  // namespace
