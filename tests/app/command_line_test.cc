// The command line: options, the data file's words, "--", and every misuse.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

TEST(CommandLineTest, OptionsAndTheFileName) {
  using A = CommandAction;
  struct Case {
    std::vector<std::string> arguments;
    CommandAction action;
    std::string file_text;
    std::optional<int> fd;
    std::string error_part;
  } cases[] = {
      {{}, A::kRun, "", std::nullopt, ""},
      {{"sites.dat"}, A::kRun, "sites.dat", std::nullopt, ""},
      // The words are joined as the program always did: inner spaces kept.
      {{"my", "sites.dat"}, A::kRun, "my sites.dat", std::nullopt, ""},
      {{"  my sites.dat  "}, A::kRun, "  my sites.dat  ", std::nullopt, ""},
      {{"-h"}, A::kHelp, "", std::nullopt, ""},
      {{"sites.dat", "-V"}, A::kVersion, "", std::nullopt, ""},
      {{"-v"}, A::kRun, "-v", std::nullopt, ""},
      {{"--", "-h"}, A::kRun, "-h", std::nullopt, ""},
      {{"--", "-V"}, A::kRun, "-V", std::nullopt, ""},
      {{"--help"}, A::kHelp, "", std::nullopt, ""},
      {{"sites.dat", "--help"}, A::kHelp, "", std::nullopt, ""},
      {{"--version"}, A::kVersion, "", std::nullopt, ""},
      {{"--help", "--bogus"}, A::kUsageError, "", std::nullopt, "unknown option --bogus"},
      {{"--bogus"}, A::kUsageError, "", std::nullopt, "unknown option --bogus"},
      {{"sites.dat", "--Help"}, A::kUsageError, "", std::nullopt, "--Help"},
      // "--" ends the options: names that look like options open as files.
      {{"--", "--help"}, A::kRun, "--help", std::nullopt, ""},
      {{"--", "--", "x"}, A::kRun, "-- x", std::nullopt, ""},
      {{"--encrypt", "--", "--weird name"}, A::kEncrypt, "--weird name", std::nullopt, ""},
      {{"--encrypt", "my", "sites.dat"}, A::kEncrypt, "my sites.dat", std::nullopt, ""},
      {{"sites.dat", "--decrypt"}, A::kDecrypt, "sites.dat", std::nullopt, ""},
      {{"--change-passphrase", "s.dat"}, A::kChangePassphrase, "s.dat", std::nullopt, ""},
      {{"--encrypt", "--encrypt", "s.dat"}, A::kEncrypt, "s.dat", std::nullopt, ""},
      {{"--encrypt", "--decrypt", "s.dat"}, A::kUsageError, "", std::nullopt, "only one"},
      {{"--encrypt"}, A::kUsageError, "", std::nullopt, "needs the name"},
      {{"--decrypt", " "}, A::kUsageError, "", std::nullopt, "needs the name"},
      {{"--passphrase-fd", "3", "s.dat"}, A::kRun, "s.dat", 3, ""},
      {{"--passphrase-fd=0", "--decrypt", "s.dat"}, A::kDecrypt, "s.dat", 0, ""},
      {{"--passphrase-fd"}, A::kUsageError, "", std::nullopt, "needs a number"},
      {{"--passphrase-fd", "x"}, A::kUsageError, "", std::nullopt, "not x"},
      {{"--passphrase-fd", "-1"}, A::kUsageError, "", std::nullopt, "not -1"},
      {{"--passphrase-fd=3x"}, A::kUsageError, "", std::nullopt, "not 3x"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    if (c.action == A::kUsageError) {
      EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
      continue;
    }
    EXPECT_EQ(line.file_text, c.file_text);
    EXPECT_EQ(line.passphrase_fd, c.fd);
  }
}

TEST(CommandLineTest, TheLayoutCommands) {
  using A = CommandAction;
  struct Case {
    std::vector<std::string> arguments;
    CommandAction action;
    bool cut;
    std::optional<int> fd;
    std::string error_part;
  } cases[] = {
      {{"--long", "s.dat"}, A::kToLong, false, std::nullopt, ""},
      {{"s.dat", "--dos"}, A::kToDos, false, std::nullopt, ""},
      {{"--dos", "--cut", "s.dat"}, A::kToDos, true, std::nullopt, ""},
      {{"--cut", "--dos", "s.dat"}, A::kToDos, true, std::nullopt, ""},
      {{"--dos", "--passphrase-fd", "3", "s.dat"}, A::kToDos, false, 3, ""},
      {{"--long", "--long", "s.dat"}, A::kToLong, false, std::nullopt, ""},
      {{"--long", "--cut", "s.dat"}, A::kUsageError, false, std::nullopt, "--cut goes with --dos"},
      {{"--cut", "s.dat"}, A::kUsageError, false, std::nullopt, "--cut goes with --dos"},
      {{"--long", "--dos", "s.dat"}, A::kUsageError, false, std::nullopt, "no other command"},
      {{"--encrypt", "--long", "s.dat"}, A::kUsageError, false, std::nullopt, "no other command"},
      {{"--dos", "--decrypt", "s.dat"}, A::kUsageError, false, std::nullopt, "no other command"},
      {{"--long"}, A::kUsageError, false, std::nullopt, "needs the name"},
      {{"--generate", "--long"}, A::kUsageError, false, std::nullopt, "--generate takes no"},
      {{"--", "--long"}, A::kRun, false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    if (c.action == A::kUsageError) {
      EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
      continue;
    }
    EXPECT_EQ(line.cut, c.cut);
    EXPECT_EQ(line.passphrase_fd, c.fd);
  }
  const std::string usage = UsageText();
  for (const char* option : {"--long FILE", "--dos FILE", "--cut"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(CommandLineTest, CommandsForScriptsAndTheirValues) {
  const auto parse = [](std::vector<std::string> arguments) { return ParseCommandLine(arguments); };
  // Values in either spelling; a value that looks like an option is still
  // the value, and the data file's words come around them.
  CommandLine line = parse({"--add", "--name=--length", "--comment", "--no-upper", "my", "s.dat",
                            "--generate", "--length", "20", "--no-symbols"});
  ASSERT_EQ(line.action, CommandAction::kScript) << line.error;
  EXPECT_EQ(line.file_text, "my s.dat");
  EXPECT_EQ(line.script.command, ScriptCommand::kAdd);
  EXPECT_EQ(line.script.values[static_cast<int>(sites::Field::kSiteName)], "--length");
  EXPECT_EQ(line.script.values[static_cast<int>(sites::Field::kComment)], "--no-upper");
  EXPECT_FALSE(line.script.values[static_cast<int>(sites::Field::kPassword)]);
  EXPECT_TRUE(line.script.generate);
  EXPECT_EQ(line.script.generator.length, 20);
  EXPECT_FALSE(line.script.generator.symbols);
  EXPECT_TRUE(line.script.generator.upper);

  line = parse({"--show", "--", "--field", "password", "s.dat"});
  ASSERT_EQ(line.action, CommandAction::kScript) << line.error;
  EXPECT_EQ(line.script.target, "--");
  EXPECT_EQ(line.script.field, sites::Field::kPassword);
  line = parse({"--find=", "--json", "--", "--list"});
  ASSERT_EQ(line.action, CommandAction::kScript) << line.error;
  EXPECT_EQ(line.script.target, "");
  EXPECT_TRUE(line.script.json);
  EXPECT_EQ(line.file_text, "--list");
  // --generate alone is still the password on standard output.
  EXPECT_EQ(parse({"--generate", "--length", "8"}).action, CommandAction::kGenerate);

  const struct {
    std::vector<std::string> arguments;
    std::string error_part;
  } refused[] = {
      {{"--list", "--show", "1"}, "only one of"},
      {{"--find"}, "--find needs a text"},
      {{"--delete", " ", "s.dat"}, "not nothing"},
      {{"--show", "1", "--field", "colour"}, "--field needs one of"},
      {{"--copy", "1", "--json"}, "--json goes with"},
      {{"--list", "--generate"}, "go with --add or --edit"},
      {{"--add", "--generate", "--password-stdin"}, "do not go together"},
      {{"--add", "--length", "5"}, "go with --generate"},
      {{"--name", "x", "s.dat"}, "go with --find"},
      {{"--decrypt", "--list", "s.dat"}, "take no other command"},
  };
  for (const auto& c : refused) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    line = parse(c.arguments);
    EXPECT_EQ(line.action, CommandAction::kUsageError);
    EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
  }
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  for (const char* option :
       {"--encrypt", "--decrypt", "--change-passphrase", "--passphrase-fd", "-h, --help",
        "-V, --version", "--  ", "--find", "--list", "--show", "--field", "--copy", "--add",
        "--edit", "--delete", "--json", "--cut", "--password-stdin", "--yes"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.rfind("Usage: linkvlt", 0), 0u);
}

}  // namespace
}  // namespace app
