// The passphrase on its ways into the program, driven as a user drives it:
// typed text that the form, a descriptor and --encrypt turn into the same
// key (characters whose code page 437 picture is another character, text
// NFC makes one, characters with no CP437 form), files sealed by earlier
// versions under other bytes, the retry after a wrong passphrase, a wrong
// passphrase told from a damaged file, a descriptor that is not open, weak
// new passphrases, and --encrypt sealing the plain backup copies beside the
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/common/passphrase_pipe.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::PassphrasePipe;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SealedBytes;
using testing_support::TableBytes;
using testing_support::UnsealedBytes;
using testing_support::WriteBytes;

const std::string kTable = TableBytes({{"alpha", "http://a", "t", "ann", "pw-a", "c"},
                                       {"bravo", "http://b", "t", "bob", "pw-b", "c"}});

class PassphrasePathsTest : public ProgramTest {
 protected:
  int Command(const std::string& option, const std::string& lines,
              const std::string& file = "SITES.DAT") {
    PassphrasePipe pipe(lines);
    return RunProgram({option, "--passphrase-fd", pipe.fd(), file});
  }
  // Types the text in the passphrase form as a terminal sends it; true when
  // the file opened (the About box came up).
  bool OpensInTheForm(const std::string& utf8) {
    errors.str("");
    bool opened = false;
    backend.PushUtf8(utf8);
    backend.PushKey(tk::kKeyEnter);
    backend.PushAction([&] { opened = ScreenHas("About Linkvault"); });
    backend.PushKeys({tk::kKeyEsc, tk::kKeyEsc, tk::kKeyEsc});  // leave either way
    RunProgram();
    while (!backend.script_done()) backend.ReadInput();
    return opened;
  }
};

TEST_F(PassphrasePathsTest, TheSameTypedTextOpensTheFileOnEveryPath) {
  struct Case {
    const char* what;
    std::string given;  // to --encrypt on a descriptor
    std::string typed;  // in the form
    std::string other;  // a look-alike that is another passphrase ("" none)
  } cases[] = {
      {"Greek mu, not the micro sign", "a\u03BCb", "a\u03BCb", "a\u00B5b"},
      {"Greek beta, not the sharp s", "\u03B2eta-9x", "\u03B2eta-9x", "\u00DFeta-9x"},
      {"the ohm sign is Omega after NFC", "\u2126-meter-7", "\u03A9-meter-7", "O-meter-7"},
      {"e and a combining acute are e-acute", "cafe\u0301 noir", "caf\u00E9 noir", "cafe noir"},
      {"characters with no CP437 form", "\u03BB\u2603 snow", "\u03BB\u2603 snow", "?? snow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("SITES.DAT"), kTable);
    ASSERT_EQ(Command("--encrypt", c.given + "\n"), 0) << errors.str();
    EXPECT_TRUE(OpensInTheForm(c.typed));
    EXPECT_FALSE(OpensInTheForm(c.other));
    // The descriptor takes the form's text too.
    ASSERT_EQ(Command("--decrypt", c.typed + "\n"), 0) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kTable);
  }
}

TEST_F(PassphrasePathsTest, FilesSealedUnderTheEarlierBytesStillOpen) {
  // The form used to seal the micro sign's UTF-8 for a typed Greek mu.
  WriteBytes(dir.File("SITES.DAT"), SealedBytes(kTable, "a\u00B5b"));
  EXPECT_TRUE(OpensInTheForm("a\u03BCb"));
  // A descriptor gave its bytes as read: not in NFC, or no UTF-8 at all.
  for (const std::string raw : {"cafe\u0301", "caf\xE9"}) {
    SCOPED_TRACE(raw);
    WriteBytes(dir.File("SITES.DAT"), SealedBytes(kTable, raw));
    ASSERT_EQ(Command("--decrypt", raw + "\n"), 0) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kTable);
  }
}

TEST_F(PassphrasePathsTest, TheKeyThatClosesAWrongPassphraseStartsTheNextTry) {
  WriteBytes(dir.File("SITES.DAT"), SealedBytes(kTable, "hunter2hunter2"));
  tk::Screen wrong;
  backend.PushText("hunter2");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&wrong);
  backend.PushText("hunter2hunter2");  // the h closes the Error box
  backend.PushKey(tk::kKeyEnter);
  bool opened = false;
  backend.PushAction([&] { opened = ScreenHas("About Linkvault"); });
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(wrong.ToString().find("Wrong passphrase, try again"), std::string::npos);
  EXPECT_TRUE(opened);
}

TEST_F(PassphrasePathsTest, AWrongPassphraseAndADamagedFileAreToldApart) {
  std::string damaged = SealedBytes(kTable);
  damaged[damaged.size() - 30] ^= 0x01;
  WriteBytes(dir.File("SITES.DAT"), damaged);
  tk::Screen shown;
  backend.PushText(testing_support::kTestPassphrase);
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&shown);
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_NE(errors.str().find("the file is damaged"), std::string::npos) << errors.str();
  EXPECT_NE(shown.ToString().find("the file is damaged"), std::string::npos) << shown.ToString();
  EXPECT_EQ(shown.ToString().find("try again"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), damaged);

  for (const auto& [passphrase, reason] :
       {std::pair{"wrong one", "wrong passphrase"},
        std::pair{testing_support::kTestPassphrase, "the file is damaged"}}) {
    errors.str("");
    EXPECT_EQ(Command("--decrypt", std::string(passphrase) + "\n"), 1);
    EXPECT_NE(errors.str().find(reason), std::string::npos) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), damaged);
  }
}

// The lowest free descriptor is the one the data file would be opened as.
TEST_F(PassphrasePathsTest, ADescriptorThatIsNotOpenIsRefusedBeforeAnyFileIsOpened) {
  const int free_fd = dup(0);
  ASSERT_GE(free_fd, 0);
  close(free_fd);
  WriteBytes(dir.File("SITES.DAT"), kTable);
  for (const char* option : {"--encrypt", "--decrypt"}) {
    errors.str("");
    EXPECT_EQ(RunProgram({option, "--passphrase-fd", std::to_string(free_fd), "SITES.DAT"}), 2);
    EXPECT_NE(errors.str().find("--passphrase-fd " + std::to_string(free_fd) +
                                ": the descriptor is not open"),
              std::string::npos)
        << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kTable);
  }
  WriteBytes(dir.File("SITES.DAT"), SealedBytes(kTable));
  EXPECT_EQ(RunProgram({"--passphrase-fd", std::to_string(free_fd), "SITES.DAT"}), 2);
}

TEST_F(PassphrasePathsTest, AWeakNewPassphraseIsSaidToBeWeak) {
  WriteBytes(dir.File("SITES.DAT"), kTable);
  ASSERT_EQ(Command("--encrypt", "a\n"), 0);
  EXPECT_NE(errors.str().find("the new passphrase is weak (a common word or name, 0 of 4)"),
            std::string::npos)
      << errors.str();
  errors.str("");
  ASSERT_EQ(Command("--change-passphrase", "a\nviolet magnet orbit\n"), 0);
  EXPECT_EQ(errors.str().find("weak"), std::string::npos) << errors.str();
  EXPECT_EQ(UnsealedBytes(ReadBytes(dir.File("SITES.DAT")), "violet magnet orbit"), kTable);
}

TEST_F(PassphrasePathsTest, EncryptSealsThePlainBackupCopiesBesideTheFile) {
  const std::string older = TableBytes({{"alpha", "http://a", "t", "ann", "old-pw", "c"}});
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=SITES.BAK\r\n");
  WriteBytes(dir.File("SITES.DAT"), kTable);
  WriteBytes(dir.File("SITES.BAK"), older);
  WriteBytes(dir.File("SITES.DAT.old"), older + kTable);
  ASSERT_EQ(Command("--encrypt", "violet magnet orbit\n"), 0) << errors.str();
  EXPECT_NE(output.str().find("SITES.DAT is encrypted (2 sites); the backup copy SITES.BAK too (1 "
                              "sites); the backup copy SITES.DAT.old too (3 sites)"),
            std::string::npos)
      << output.str();
  EXPECT_EQ(UnsealedBytes(ReadBytes(dir.File("SITES.BAK")), "violet magnet orbit"), older);
  EXPECT_EQ(UnsealedBytes(ReadBytes(dir.File("SITES.DAT.old")), "violet magnet orbit"),
            older + kTable);

  // Sealed copies stay as they are; only a plain one is sealed.
  const std::string sealed_backup = ReadBytes(dir.File("SITES.BAK"));
  ASSERT_EQ(Command("--decrypt", "violet magnet orbit\n"), 0) << errors.str();
  unlink(dir.File("SITES.DAT.old").c_str());
  output.str("");
  ASSERT_EQ(Command("--encrypt", "violet magnet orbit\n"), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: SITES.DAT is encrypted (2 sites)\n");
  EXPECT_EQ(ReadBytes(dir.File("SITES.BAK")), sealed_backup);

  // A link planted under the recovery copy's name is no copy of ours: what
  // it leads to is left alone.
  ASSERT_EQ(Command("--decrypt", "violet magnet orbit\n"), 0) << errors.str();
  WriteBytes(dir.File("ELSEWHERE.DAT"), older);
  ASSERT_EQ(symlink(dir.File("ELSEWHERE.DAT").c_str(), dir.File("SITES.DAT.old").c_str()), 0);
  output.str("");
  ASSERT_EQ(Command("--encrypt", "violet magnet orbit\n"), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: SITES.DAT is encrypted (2 sites)\n");
  EXPECT_EQ(ReadBytes(dir.File("ELSEWHERE.DAT")), older);
}

}  // namespace
