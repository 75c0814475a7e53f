// Encrypted data files through the whole program: the file commands and
// their round trips, the passphrase form before the About box (masked, F2,
// three tries, Esc), Open data file on an encrypted file, the backup copy,
// the idle lock on the virtual clock, and a refused file left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/record_file.h"
#include "support/common/passphrase_pipe.h"
#include "support/common/scoped_env.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::kTestPassphrase;
using testing_support::LooksSealed;
using testing_support::PassphrasePipe;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SealedBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::UnsealedBytes;
using testing_support::WriteBytes;

std::string Sites(int n) {
  std::vector<SiteFields> sites;
  for (int i = 0; i < n; ++i) {
    sites.push_back({"site" + std::to_string(i), "http://" + std::to_string(i), "t", "user",
                     "pw" + std::to_string(i * 31), "comment"});
  }
  return TableBytes(sites);
}

class SealedProgramTest : public ProgramTest {
 protected:
  int Command(const std::string& option, const std::string& lines, const std::string& file) {
    PassphrasePipe pipe(lines);
    return RunProgram({option, "--passphrase-fd", pipe.fd(), file});
  }

  void WriteSealed(const std::vector<SiteFields>& sites, const std::string& name = "SITES.DAT") {
    WriteBytes(dir.File(name), SealedBytes(TableBytes(sites)));
  }

  // The passphrase form's keys: the text and Enter.
  void TypePassphrase(const std::string& passphrase = kTestPassphrase) {
    backend.PushText(passphrase);
    backend.PushKey(tk::kKeyEnter);
  }
};

TEST_F(SealedProgramTest, EncryptThenDecryptGivesThePlainFileByteForByte) {
  for (const int n : {0, 1, 340, 32767}) {
    SCOPED_TRACE(n);
    const std::string plain = Sites(n);
    WriteBytes(dir.File("SITES.DAT"), plain);
    ASSERT_EQ(chmod(dir.File("SITES.DAT").c_str(), 0600), 0);
    ASSERT_EQ(Command("--encrypt", "first\n", "SITES.DAT"), 0) << errors.str();
    const std::string sealed = ReadBytes(dir.File("SITES.DAT"));
    EXPECT_TRUE(LooksSealed(sealed));
    EXPECT_EQ(UnsealedBytes(sealed, "first"), plain);
    EXPECT_EQ(testing_support::FileMode(dir.File("SITES.DAT")), 0600);
    EXPECT_FALSE(Exists(dir.File("linkvlt.$$$")));

    ASSERT_EQ(Command("--change-passphrase", "first\nsecond\n", "SITES.DAT"), 0) << errors.str();
    EXPECT_EQ(UnsealedBytes(ReadBytes(dir.File("SITES.DAT")), "second"), plain);

    ASSERT_EQ(Command("--decrypt", "second\n", "SITES.DAT"), 0) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), plain);
  }
  EXPECT_NE(output.str().find("SITES.DAT is encrypted (32767 sites)"), std::string::npos);
}

TEST_F(SealedProgramTest, RefusedCommandsLeaveTheFileAsItWas) {
  const std::string plain = Sites(3);
  const std::string sealed = SealedBytes(plain);
  struct Case {
    const char* what;
    std::string option;
    std::string lines;
    std::string contents;  // "" = no file
    const char* message;
    int status;
  } cases[] = {
      {"wrong passphrase", "--decrypt", "wrong\n", sealed, "wrong passphrase", 1},
      {"wrong passphrase to change", "--change-passphrase", "wrong\nnew\n", sealed,
       "wrong passphrase", 1},
      {"decrypt a plain file", "--decrypt", "x\n", plain, "not an encrypted", 1},
      {"encrypt twice", "--encrypt", "x\n", sealed, "encrypted already", 1},
      {"encrypt nothing", "--encrypt", "x\n", "", "no such data file", 1},
      {"empty new passphrase", "--encrypt", "\n", plain, "empty", 1},
      {"untypeable passphrase", "--encrypt", "tab\there\n", plain, "control character", 1},
      {"passphrase not UTF-8", "--encrypt", "caf\xE9\n", plain, "not UTF-8", 1},
      {"passphrase too long", "--encrypt", std::string(1025, 'a') + "\n", plain, "1024 bytes", 1},
      {"NUL in the passphrase", "--encrypt", std::string("nul\0byte\n", 9), plain, "NUL byte", 1},
      {"no passphrase at all", "--decrypt", "", sealed, "No passphrase", 1},
      {"future version", "--decrypt", "x\n",
       sealed.substr(0, 8) + std::string("\x09\x00", 2) + sealed.substr(10), "newer version", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.str("");
    unlink(dir.File("SITES.DAT").c_str());
    if (!c.contents.empty()) WriteBytes(dir.File("SITES.DAT"), c.contents);
    EXPECT_EQ(Command(c.option, c.lines, "SITES.DAT"), c.status);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), c.contents);
    EXPECT_FALSE(Exists(dir.File("linkvlt.$$$")));
  }
}

TEST_F(SealedProgramTest, AFileAnotherCopyHoldsIsRefusedBeforeAnyPassphrase) {
  const std::string plain = Sites(2);
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "plain");
    const std::string bytes = sealed ? SealedBytes(plain) : plain;
    WriteBytes(dir.File("SITES.DAT"), bytes);
    platform::RecordFile other;
    ASSERT_TRUE(other.Open(dir.File("SITES.DAT")).ok());
    errors.str("");
    EXPECT_EQ(Command(sealed ? "--decrypt" : "--encrypt", kTestPassphrase + std::string("\n"),
                      "SITES.DAT"),
              1);
    EXPECT_NE(errors.str().find("in use by another copy"), std::string::npos) << errors.str();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), bytes);
  }
}

TEST_F(SealedProgramTest, HelpVersionAndUsageErrors) {
  EXPECT_EQ(RunProgram({"--help"}), 0);
  EXPECT_EQ(output.str().rfind("Usage: linkvlt", 0), 0u);
  output.str("");
  EXPECT_EQ(RunProgram({"--version"}), 0);
  EXPECT_EQ(output.str(), "linkvlt 1.0\n");
  output.str("");
  EXPECT_EQ(RunProgram({"--frobnicate", "x.dat"}), 2);
  EXPECT_TRUE(output.str().empty());
  EXPECT_NE(errors.str().find("unknown option --frobnicate"), std::string::npos);
  EXPECT_NE(errors.str().find("Usage: linkvlt"), std::string::npos);
  EXPECT_FALSE(Exists(dir.File("x.dat")));
  EXPECT_FALSE(Exists(dir.File("--help")));
}

TEST_F(SealedProgramTest, TheFormComesBeforeTheAboutBoxMaskedAndF2ShowsIt) {
  WriteSealed({{"a", "x"}, {"b", "y"}});
  tk::Screen empty_form, typed, revealed, about, running;
  Snapshot(&empty_form);
  backend.PushText("correct");
  Snapshot(&typed);
  backend.PushKey(tk::kKeyF2);
  Snapshot(&revealed);
  backend.PushText(" horse");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&about);
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&running);
  ASSERT_EQ(RunProgram(), 0) << errors.str();

  EXPECT_NE(empty_form.ToString().find("Passphrase for SITES.DAT"), std::string::npos);
  EXPECT_NE(empty_form.ToString().find("This data file is encrypted."), std::string::npos);
  EXPECT_EQ(empty_form.ToString().find("About Linkvault"), std::string::npos);
  EXPECT_NE(typed.ToString().find("*******"), std::string::npos);
  EXPECT_EQ(typed.ToString().find("correct"), std::string::npos) << typed.ToString();
  EXPECT_NE(revealed.ToString().find("correct"), std::string::npos);
  EXPECT_NE(about.ToString().find("About Linkvault"), std::string::npos);
  EXPECT_NE(running.ToString().find("Number of sites: 2"), std::string::npos);
}

TEST_F(SealedProgramTest, ThreeWrongTriesOrEscEndWithStatusOneAndTheFileUntouched) {
  WriteSealed({{"a", "x"}});
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  tk::Screen wrong;
  for (int i = 0; i < 3; ++i) {
    TypePassphrase("nope");
    if (i == 0) Snapshot(&wrong);
    backend.PushKey(tk::kKeyEnter);  // the message
  }
  bool fourth_try = false;
  backend.PushAction([&] { fourth_try = true; });
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_FALSE(fourth_try);
  EXPECT_NE(wrong.ToString().find("Wrong passphrase, try again"), std::string::npos);
  EXPECT_NE(errors.str().find("wrong passphrase"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);

  while (!backend.script_done()) backend.ReadInput();
  backend.PushKey(tk::kKeyEsc);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);

  // An empty encrypted file is not deleted by giving up either.
  WriteBytes(dir.File("EMPTY.DAT"), SealedBytes(""));
  backend.PushKey(tk::kKeyEsc);
  EXPECT_EQ(RunProgram({"EMPTY.DAT"}), 1);
  EXPECT_TRUE(Exists(dir.File("EMPTY.DAT")));
}

TEST_F(SealedProgramTest, APassphraseDescriptorOpensWithoutTheForm) {
  WriteSealed({{"a", "x"}, {"b", "y"}, {"c", "z"}});
  tk::Screen first;
  Snapshot(&first);
  PassphrasePipe pipe(std::string(kTestPassphrase) + "\n");
  ASSERT_EQ(RunProgram({"--passphrase-fd", pipe.fd(), "SITES.DAT"}), 0) << errors.str();
  EXPECT_NE(first.ToString().find("About Linkvault"), std::string::npos);

  PassphrasePipe wrong("nope\n");
  EXPECT_EQ(RunProgram({"--passphrase-fd", wrong.fd(), "SITES.DAT"}), 1);
  EXPECT_NE(errors.str().find("wrong passphrase"), std::string::npos);
}

TEST_F(SealedProgramTest, ARefusedFileEndsTheStartWithItsReasonAndIsLeftAlone) {
  std::string bytes = SealedBytes(TableBytes({{"a"}}));
  bytes[16 + 7] = 0x40;  // memlimit of 2^62 bytes
  WriteBytes(dir.File("SITES.DAT"), bytes);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_NE(errors.str().find("out of range"), std::string::npos) << errors.str();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), bytes);
}

TEST_F(SealedProgramTest, ChangesAreSealedAndGiveThePlainFilesBytes) {
  // The same keys on a plain file and on an encrypted one: add a site
  // (written, then sorted), edit one, delete one.
  auto keys = [this] {
    backend.PushKey('a');
    backend.PushText("cow");
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey('g');
    backend.PushText("1");
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey('e');
    backend.PushText("ape");
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey(tk::kKeyEsc);
    backend.PushKey('l');
    backend.PushKey(tk::kKeyDown);
    backend.PushKey(tk::kKeyDel);
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey(tk::kKeyEsc);
  };
  const std::vector<SiteFields> start = {{"dog", "http://d"}, {"bee", "http://b"}, {"elk"}};
  WriteSites(start, "PLAIN.DAT");
  backend.PushKey(tk::kKeyEnter);
  keys();
  ASSERT_EQ(RunProgram({"PLAIN.DAT"}), 0) << errors.str();
  const std::string plain_result = ReadBytes(dir.File("PLAIN.DAT"));
  ASSERT_NE(plain_result, TableBytes(start));

  WriteSealed(start);
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);
  keys();
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string sealed_result = ReadBytes(dir.File("SITES.DAT"));
  EXPECT_TRUE(LooksSealed(sealed_result));
  EXPECT_EQ(UnsealedBytes(sealed_result), plain_result);
  EXPECT_EQ(sealed_result.find("http://d"), std::string::npos);
}

TEST_F(SealedProgramTest, TheBackupOfAnEncryptedFileIsTheEncryptedFile) {
  WriteSealed({{"a"}, {"b"}, {"c"}});
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=SITES.BAK\r\n");
  TypePassphrase();
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDel, tk::kKeyEnter, tk::kKeyEsc});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_EQ(ReadBytes(dir.File("SITES.BAK")), before);
  EXPECT_EQ(testing_support::FileMode(dir.File("SITES.BAK")), 0600);
  EXPECT_EQ(UnsealedBytes(ReadBytes(dir.File("SITES.DAT"))), TableBytes({{"b"}, {"c"}}));
}

TEST_F(SealedProgramTest, OpenDataFileAsksThePassphraseAndEscKeepsTheCurrentFile) {
  WriteSites({{"plain"}});
  WriteSealed({{"s1"}, {"s2"}}, "VAULT.DAT");
  tk::Screen form, kept, switched;
  backend.PushKeys({tk::kKeyEnter, 'o'});
  backend.PushText("VAULT.DAT");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&form);
  backend.PushKey(tk::kKeyEsc);
  Snapshot(&kept);
  backend.PushKey('o');
  backend.PushText("VAULT.DAT");
  backend.PushKey(tk::kKeyEnter);
  TypePassphrase();
  Snapshot(&switched);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(form.ToString().find("Passphrase for VAULT.DAT"), std::string::npos);
  EXPECT_NE(kept.ToString().find("Data File: SITES.DAT"), std::string::npos);
  EXPECT_NE(kept.ToString().find("Number of sites: 1"), std::string::npos);
  EXPECT_NE(switched.ToString().find("Data File: VAULT.DAT"), std::string::npos);
  EXPECT_NE(switched.ToString().find("Number of sites: 2"), std::string::npos);
}

constexpr uint32_t kMinute = 1092;  // ticks of 55 ms

TEST_F(SealedProgramTest, IdleTimeLocksTheScreenAndThePassphraseBringsTheUserBack) {
  WriteSealed({{"alpha", "http://a"}, {"beta", "http://b"}});
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  tk::Screen list, still, locked, back;
  TypePassphrase();
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDown});
  Snapshot(&list);
  backend.PushKey(tk::kKeyDown, kMinute - 1);  // in time: the last line stays selected
  Snapshot(&still);
  // Then nobody is there for two minutes; the first key typed goes to the lock.
  backend.PushKey('c', 2 * kMinute);
  Snapshot(&locked);
  backend.PushText("orrect horse");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&back);
  backend.PushKeys({tk::kKeyEsc});
  ASSERT_EQ(RunProgram(), 0) << errors.str();

  EXPECT_EQ(still.ToString(), list.ToString());
  EXPECT_NE(locked.ToString().find("Locked: SITES.DAT"), std::string::npos) << locked.ToString();
  EXPECT_EQ(locked.ToString().find("alpha"), std::string::npos) << "the sites stayed in view";
  EXPECT_EQ(locked.ToString().find("Number of sites"), std::string::npos);
  EXPECT_EQ(back.ToString(), list.ToString());
}

TEST_F(SealedProgramTest, TheLockClearsAPasswordCopiedFromTheTable) {
  testing_support::ScopedEnv env;
  env.WithoutClipboardPrograms();
  WriteSealed({{"alpha", "http://a", "t", "ann", "pw-alpha"}});
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\nClipboardSeconds=3600\r\n");
  TypePassphrase();
  backend.PushKeys({tk::kKeyEnter, 'l', 'c'});
  std::vector<std::string> at_lock;
  backend.PushKey('c', 2 * kMinute);
  backend.PushAction([&] { at_lock = backend.clipboard_writes(); });
  backend.PushText("orrect horse");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_EQ(at_lock, (std::vector<std::string>{"pw-alpha", ""}));
}

TEST_F(SealedProgramTest, GivingUpAtTheLockEndsWithStatusOneAndPlainFilesNeverLock) {
  WriteSealed({{"alpha"}});
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=1\r\n");
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey(tk::kKeyEsc, 2 * kMinute);  // at the lock
  bool went_on = false;
  backend.PushAction([&] { went_on = true; });
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_FALSE(went_on) << "the program went on after the lock";
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);

  while (!backend.script_done()) backend.ReadInput();
  WriteSites({{"plain"}}, "PLAIN.DAT");
  tk::Screen later;
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('l', 60 * kMinute);
  Snapshot(&later);
  EXPECT_EQ(RunProgram({"PLAIN.DAT"}), 0);
  EXPECT_NE(later.ToString().find("Site List"), std::string::npos);
  EXPECT_EQ(later.ToString().find("Locked"), std::string::npos);
}

TEST_F(SealedProgramTest, LockAfterZeroNeverLocks) {
  WriteSealed({{"alpha"}});
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nLockAfter=0\r\n");
  tk::Screen later;
  TypePassphrase();
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('l', 600 * kMinute);
  Snapshot(&later);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_NE(later.ToString().find("Site List"), std::string::npos);
}

}  // namespace

// Another program puts a file under the name of the open encrypted file, as
// a sync tool would: one sealed afresh under the same passphrase is taken up
// with the Notice and the sort works on it; one this passphrase does not open,
// or a plain file, is reported and left exactly as it came.
TEST_F(SealedProgramTest, AFileRenamedOverTheOpenEncryptedFileIsTakenUpOrLeftAlone) {
  const std::vector<SiteFields> theirs = {{"zulu"}, {"kilo"}, {"mike"}};
  struct Case {
    const char* what;
    std::string replacement;
    const char* shown;
    bool taken_up;
  } cases[] = {
      {"same passphrase", SealedBytes(TableBytes(theirs)), "Another program changed the data file",
       true},
      {"another passphrase", SealedBytes(TableBytes(theirs), "another one"),
       "a file this passphrase does not", false},
      {"a plain file", TableBytes(theirs), "not an encrypted data file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSealed({{"beta"}, {"alpha"}});
    TypePassphrase();
    backend.PushKey(tk::kKeyEnter);
    backend.PushAction([this, &c] {
      WriteBytes(dir.File("SITES.NEW"), c.replacement);
      ASSERT_EQ(rename(dir.File("SITES.NEW").c_str(), dir.File("SITES.DAT").c_str()), 0);
    });
    backend.PushKey('s');
    tk::Screen shown;
    Snapshot(&shown);
    backend.PushKey(' ');
    backend.PushKey(' ');
    backend.PushKey('x');
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_NE(shown.ToString().find(c.shown), std::string::npos) << shown.ToString();
    const std::string now = ReadBytes(dir.File("SITES.DAT"));
    if (c.taken_up) {
      EXPECT_TRUE(LooksSealed(now));
      EXPECT_EQ(UnsealedBytes(now), TableBytes({{"kilo"}, {"mike"}, {"zulu"}}));
    } else {
      EXPECT_EQ(now, c.replacement);
    }
  }
}

// The other way round: an encrypted file put in place of the open plain one
// is never read as sites, so nothing is written over it.
TEST_F(SealedProgramTest, AnEncryptedFileRenamedOverTheOpenPlainFileIsLeftAlone) {
  WriteSites({{"beta"}, {"alpha"}});
  const std::string replacement = SealedBytes(TableBytes({{"zulu"}, {"kilo"}}));
  // An add tried after the report writes nothing either.
  int status = -1;
  const tk::Screen shown = SortAndAddAfterReplacement(replacement, &status);
  ASSERT_EQ(status, 0) << errors.str();
  EXPECT_NE(shown.ToString().find("replaced by an encrypted file"), std::string::npos)
      << shown.ToString();
  // The file is let go: the status line no longer counts its old sites.
  EXPECT_NE(shown.ToString().find("Number of sites: 0"), std::string::npos) << shown.ToString();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), replacement);
}
