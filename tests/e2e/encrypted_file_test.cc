// An encrypted data file in a real terminal, as a user works with one from
// the shell: encrypt the file (the new passphrase asked twice with echo
// off), open it through the passphrase form, page the sites, leave, and
// decrypt it to the plain file byte for byte; the passphrase must never be
// shown, neither on the screen nor in the terminal's scrollback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

const Site kAlpha{"alpha", "http://alpha.example", "news", "anna", "pw-alpha", "first site"};
const Site kBravo{"bravo", "http://bravo.example", "shop", "bert", "pw-bravo", "second site"};
constexpr char kPassphrase[] = "tiger lily";

class EncryptedFileTest : public ScenarioTest {
 protected:
  // A line for the shell in the pane, which then reports the status.
  void Shell(const std::string& arguments) {
    Type(Program() + " " + arguments + "; echo \"status=$?\"");
    Press("Enter");
  }
  ::testing::AssertionResult Passphrase(const std::string& prompt) {
    if (!tmux.WaitFor(prompt, std::chrono::milliseconds(15000))) {
      return ::testing::AssertionFailure() << "no \"" << prompt << "\":\n" << tmux.Capture();
    }
    Type(kPassphrase);
    Press("Enter");
    return ::testing::AssertionSuccess();
  }
  // Waits for the n-th status report of the session.
  ::testing::AssertionResult Status(int n, int status) {
    const std::string report = "status=" + std::to_string(status);
    const bool seen = PollUntil(
        [&] {
          const std::string text = tmux.CaptureHistory();
          int count = 0;
          for (size_t at = text.find("\nstatus="); at != std::string::npos;
               at = text.find("\nstatus=", at + 1)) {
            ++count;
          }
          return count >= n;
        },
        std::chrono::milliseconds(15000));
    const std::string text = tmux.CaptureHistory();
    if (seen && text.rfind("\n" + report) != std::string::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << report << ":\n" << text;
  }
};

TEST_F(EncryptedFileTest, EncryptOpenAndDecryptWithoutThePassphraseEverShown) {
  const std::string plain = Table({kAlpha, kBravo});
  WriteBytes(File("SITES.DAT"), plain);
  ASSERT_TRUE(tmux.Start({"/bin/sh"}, dir.path(), {"TERM=xterm-256color", "PS1=$ "}, 25, 80))
      << tmux.error();

  Shell("--encrypt SITES.DAT");
  ASSERT_TRUE(Passphrase("New passphrase:"));
  // Two common words: weak, and used only when the user says so.
  ASSERT_TRUE(tmux.WaitFor("This passphrase is weak (a common word or name, 2 of 4). Use it? (y/N)",
                           std::chrono::milliseconds(15000)))
      << tmux.Capture();
  Type("y");
  Press("Enter");
  ASSERT_TRUE(Passphrase("The new passphrase again:"));
  ASSERT_TRUE(Status(1, 0));
  EXPECT_TRUE(Shows("SITES.DAT is encrypted (2 sites)"));
  const std::string sealed = ReadBytes(File("SITES.DAT"));
  EXPECT_EQ(sealed.rfind("\x89LVSEAL\x1a", 0), 0u);
  EXPECT_EQ(sealed.find("pw-alpha"), std::string::npos);

  Shell("SITES.DAT");
  ASSERT_TRUE(Shows("This data file is encrypted."));
  Type(kPassphrase);
  ASSERT_TRUE(Shows("**********"));
  EXPECT_EQ(tmux.Capture().find(kPassphrase), std::string::npos) << tmux.Capture();
  Press("Enter");
  ASSERT_TRUE(Shows("Press ESC or CR to continue."));
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 2"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 2 bravo"));
  Press("Escape");
  ASSERT_TRUE(Hides("\u2502 2 bravo"));
  Press("x");
  ASSERT_TRUE(Status(2, 0));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), sealed) << "only reading changed the file";

  Shell("--decrypt SITES.DAT");
  ASSERT_TRUE(Passphrase("Passphrase:"));
  ASSERT_TRUE(Status(3, 0));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), plain);
  EXPECT_EQ(tmux.CaptureHistory().find(kPassphrase), std::string::npos) << tmux.CaptureHistory();
}

// Greek letters whose code page 437 pictures are other characters (mu, the
// micro sign; beta, the sharp s): typed at the prompt, in the passphrase
// form and on a terminal given as --passphrase-fd, they make one key, and
// the descriptor on the terminal echoes nothing.
TEST_F(EncryptedFileTest, AGreekPassphraseIsTheSameAtThePromptInTheFormAndOnADescriptor) {
  const std::string greek = "violet \u03BC magnet \u03B2 orbit";
  const std::string plain = Table({kAlpha, kBravo});
  WriteBytes(File("SITES.DAT"), plain);
  ASSERT_TRUE(tmux.Start({"/bin/sh"}, dir.path(), {"TERM=xterm-256color", "PS1=$ "}, 25, 80))
      << tmux.error();
  auto type_greek = [&] {
    Type(greek);
    Press("Enter");
  };

  Shell("--encrypt SITES.DAT");
  ASSERT_TRUE(tmux.WaitFor("New passphrase:", std::chrono::milliseconds(15000)));
  type_greek();
  ASSERT_TRUE(tmux.WaitFor("The new passphrase again:", std::chrono::milliseconds(15000)));
  type_greek();
  ASSERT_TRUE(Status(1, 0));

  Shell("SITES.DAT");
  ASSERT_TRUE(Shows("This data file is encrypted."));
  type_greek();
  ASSERT_TRUE(Shows("Press ESC or CR to continue.")) << "the form's text opened the file";
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 2"));
  Press("x");
  ASSERT_TRUE(Status(2, 0));

  Shell("--decrypt --passphrase-fd 0 SITES.DAT");
  // No prompt says when the program reads: the terminal's own echo going
  // off does (what is typed before that the terminal echoes itself).
  const std::string pane_tty = tmux.Query("#{pane_tty}");
  ASSERT_TRUE(PollUntil(
      [&] {
        const int fd = open(pane_tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios mode{};
        const bool quiet = fd >= 0 && tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ECHO) == 0;
        if (fd >= 0) close(fd);
        return quiet;
      },
      std::chrono::milliseconds(15000)))
      << pane_tty;
  type_greek();
  ASSERT_TRUE(Status(3, 0));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), plain);
  const std::string history = tmux.CaptureHistory();
  EXPECT_EQ(history.find("\u03BC"), std::string::npos) << history;
  EXPECT_EQ(history.find("magnet"), std::string::npos) << history;

  // A closed descriptor is refused before the data file could take its number.
  Shell("--encrypt --passphrase-fd 3 SITES.DAT 3<&-");
  ASSERT_TRUE(Status(4, 2));
  EXPECT_TRUE(Shows("--passphrase-fd 3: the descriptor is not open"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), plain);
}

}  // namespace
}  // namespace scenarios
