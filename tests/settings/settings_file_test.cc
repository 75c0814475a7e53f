#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace settings {
namespace {

using namespace std::string_view_literals;

struct TextCase {
  std::string_view what;
  std::string_view file;
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class ReadSettingFromTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ReadSettingFromTextTest, FindsTheValue) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ReadSettingFromText(c.file, c.section, c.key), c.value) << c.what;
}

constexpr std::string_view kComplete =
    "[General]\r\nPrinterPort=2\r\nBackups=SITES.BAK\r\nSiteNamePrintWidth=30\r\n"
    "AddressPrintWidth=48\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadSettingFromTextTest,
    testing::Values(
        // A complete file, every key.
        TextCase{"port", kComplete, "General", "PrinterPort", "2"},
        TextCase{"backups", kComplete, "General", "Backups", "SITES.BAK"},
        TextCase{"name width", kComplete, "General", "SiteNamePrintWidth", "30"},
        TextCase{"address width", kComplete, "General", "AddressPrintWidth", "48"},
        TextCase{"absent key", kComplete, "General", "Colour", ""},
        TextCase{"absent section", kComplete, "Printer", "PrinterPort", ""},
        TextCase{"empty file", "", "General", "Backups", ""},

        // Case: A-Z only, in section and key alike.
        TextCase{"lower-case file", "[general]\r\nbackups=x\r\n", "General", "Backups", "x"},
        TextCase{"lower-case request", "[GENERAL]\r\nBACKUPS=x\r\n", "general", "backups", "x"},
        TextCase{"accented letters exact", "[G\x90n]\r\nA=x\r\n", "G\x82n", "A", ""},
        TextCase{"accented letters same", "[G\x82n]\r\nA=x\r\n", "G\x82n", "A", "x"},
        TextCase{"value case kept", "[General]\r\nBackups=Sites.Bak\r\n", "General", "Backups",
                 "Sites.Bak"},
        TextCase{"other bytes exact", "[Gen-1]\r\nA=x\r\n", "Gen_1", "A", ""},

        // Key lines: at the very start of a line, "=" straight after the key.
        TextCase{"space before =", "[General]\r\nBackups =x\r\n", "General", "Backups", ""},
        TextCase{"space before key", "[General]\r\n Backups=x\r\n", "General", "Backups", ""},
        TextCase{"key is a suffix", "[General]\r\nMyBackups=x\r\n", "General", "Backups", ""},
        TextCase{"key is a prefix", "[General]\r\nBackups=x\r\n", "General", "Backup", ""},
        TextCase{"longer key first", "[General]\r\nBackupsOld=x\r\nBackups=y\r\n", "General",
                 "Backups", "y"},
        TextCase{"key on the header line", "[General]Backups=x\r\n", "General", "Backups", ""},

        // Values as written.
        TextCase{"spaces kept", "[General]\r\nBackups= a b \r\n", "General", "Backups", " a b "},
        TextCase{"quotes kept", "[General]\r\nBackups=\"x\"\r\n", "General", "Backups", "\"x\""},
        TextCase{"second = kept", "[General]\r\nA=b=c\r\n", "General", "A", "b=c"},
        TextCase{"empty value", "[General]\r\nA=\r\nB=2\r\n", "General", "A", ""},
        TextCase{"lone CR kept", "[General]\r\nA=x\ry\r\n", "General", "A", "x\ry"},

        // Line ends: CR LF or LF alone.
        TextCase{"LF-only file", "[General]\nBackups=x\n", "General", "Backups", "x"},
        TextCase{"LF ends a value", "[General]\r\nA=x\ny\r\n", "General", "A", "x"},
        TextCase{"mixed line ends", "[General]\nA=1\r\nB=2\n", "General", "B", "2"},
        TextCase{"CR before CR LF kept", "[General]\r\nA=x\r\r\n", "General", "A", "x\r"},
        TextCase{"LF empty line ends the section", "[General]\n\nA=1\n", "General", "A", ""},
        TextCase{"CR LF then LF is an empty line", "[General]\r\nA=1\r\n\nB=2\n", "General", "B",
                 ""},
        TextCase{"LF file, last line without LF", "[General]\nA=1", "General", "A", ""},
        TextCase{"CR-only file", "[General]\rBackups=x\r", "General", "Backups", ""},
        TextCase{"last line without CR LF", "[General]\r\nA=1", "General", "A", ""},
        TextCase{"last line with CR only", "[General]\r\nA=1\r", "General", "A", ""},
        TextCase{"earlier lines still read", "[General]\r\nA=1\r\nB=2", "General", "A", "1"},
        TextCase{"header alone", "[General]", "General", "A", ""},

        // Where the section starts.
        TextCase{"header not at line start", "junk[General]\r\nA=1\r\n", "General", "A", "1"},
        TextCase{"text after the header", "[General] main\r\nA=1\r\n", "General", "A", "1"},
        TextCase{"header inside a value", "[Other]\r\nX=[General]\r\nA=1\r\n", "General", "A", "1"},
        TextCase{"key before the header", "A=0\r\n[General]\r\nA=1\r\n", "General", "A", "1"},
        TextCase{"key only before the header", "A=0\r\n[General]\r\nB=1\r\n", "General", "A", ""},
        TextCase{"empty lines before the header", "\r\n\r\n[General]\r\nA=1\r\n", "General", "A",
                 "1"},
        TextCase{"earlier section", "[x]\r\nA=0\r\n[General]\r\nA=1\r\n", "General", "A", "1"},
        TextCase{"only the first header", "[General]\r\nA=1\r\n[General]\r\nB=2\r\n", "General",
                 "B", ""},

        // Where the section ends.
        TextCase{"next section", "[General]\r\nA=1\r\n[Other]\r\nB=2\r\n", "General", "B", ""},
        TextCase{"key of the next section", "[General]\r\nA=1\r\n[Other]\r\nB=2\r\n", "Other", "B",
                 "2"},
        TextCase{"key above the next section", "[General]\r\nA=1\r\n[Other]\r\nB=2\r\n", "General",
                 "A", "1"},
        TextCase{"empty line after header", "[General]\r\n\r\nBackups=x\r\n", "General", "Backups",
                 ""},
        TextCase{"empty line between keys", "[General]\r\nA=1\r\n\r\nB=2\r\n", "General", "B", ""},
        TextCase{"key above the empty line", "[General]\r\nA=1\r\n\r\nB=2\r\n", "General", "A",
                 "1"},
        TextCase{"empty line at the end", "[General]\r\nA=1\r\n\r\n", "General", "A", "1"},
        TextCase{"[ in a comment line", "[General]\r\n; see [notes]\r\nBackups=x\r\n", "General",
                 "Backups", ""},
        TextCase{"[ in a value, later key", "[General]\r\nNote=a[b\r\nBackups=x\r\n", "General",
                 "Backups", ""},
        TextCase{"[ in a value, its own key", "[General]\r\nNote=a[b\r\nBackups=x\r\n", "General",
                 "Note", "a[b"},
        TextCase{"[ right after the header", "[General][x]\r\nA=1\r\n", "General", "A", ""},
        TextCase{"only the first key line", "[General]\r\nA=1\r\nB=2\r\nA=3\r\n", "General", "A",
                 "1"},
        TextCase{"empty first of two", "[General]\r\nA=\r\nA=3\r\n", "General", "A", ""},

        // Spaces and NUL bytes in requested names are dropped.
        TextCase{"space in section", "[General]\r\nBackups=x\r\n", " Gen eral ", "Backups", "x"},
        TextCase{"NUL in key", "[General]\r\nBackups=x\r\n", "General", "Back\0ups"sv, "x"},
        TextCase{"NUL in section", "[General]\r\nBackups=x\r\n", "General\0"sv, "Backups", "x"},
        TextCase{"spaces in file names count", "[Gen eral]\r\nBack ups=x\r\n", "General", "Backups",
                 ""},

        // NUL bytes in the file are ordinary bytes.
        TextCase{"NUL in a value", "[General]\r\nA=x\0y\r\n"sv, "General", "A", "x\0y"sv},
        TextCase{"NUL line is not empty", "[General]\r\n\0\r\nA=1\r\n"sv, "General", "A", "1"}));

// A folder of our own under the system's temporary folder, removed at the end.
class ReadSettingFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lv-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(ReadSettingFileTest, ReadsAKeyOfTheFile) {
  const std::string path = Write("LINKVLT.INI", "[General]\r\nBackups=SITES.BAK\r\n");
  EXPECT_EQ(ReadSetting(path, "General", "Backups"), "SITES.BAK");
  EXPECT_EQ(ReadSetting(path, "General", "PrinterPort"), "");
}

TEST_F(ReadSettingFileTest, EmptyNameReadsEmpty) {
  EXPECT_EQ(ReadSetting("", "General", "Backups"), "");
}

TEST_F(ReadSettingFileTest, MissingFileReadsEmpty) {
  EXPECT_EQ(ReadSetting((dir_ / "NOSUCH.INI").string(), "General", "Backups"), "");
}

TEST_F(ReadSettingFileTest, FolderReadsEmpty) {
  std::filesystem::create_directory(dir_ / "LINKVLT.INI");
  EXPECT_EQ(ReadSetting((dir_ / "LINKVLT.INI").string(), "General", "Backups"), "");
}

TEST_F(ReadSettingFileTest, AnEditTakesEffectAtTheNextCall) {
  const std::string path = Write("LINKVLT.INI", "[General]\r\nPrinterPort=2\r\n");
  ASSERT_EQ(ReadSetting(path, "General", "PrinterPort"), "2");
  Write("LINKVLT.INI", "[General]\r\nPrinterPort=3\r\n");
  EXPECT_EQ(ReadSetting(path, "General", "PrinterPort"), "3");
  std::filesystem::remove(path);
  EXPECT_EQ(ReadSetting(path, "General", "PrinterPort"), "");
}

// The key stands at the start and the padding after it, so only the size
// decides whether it is read.
TEST_F(ReadSettingFileTest, FileAtTheSizeLimitIsReadOneByteMoreIsNot) {
  const std::string head = "[General]\r\nBackups=SITES.BAK\r\n";
  std::string bytes = head + std::string(kMaxSettingsFileBytes - head.size(), 'x');
  const std::string at_limit = Write("AT.INI", bytes);
  bytes.push_back('x');
  const std::string over_limit = Write("OVER.INI", bytes);
  EXPECT_EQ(ReadSetting(at_limit, "General", "Backups"), "SITES.BAK");
  EXPECT_EQ(ReadSetting(over_limit, "General", "Backups"), "");
}

// The user's file first, then the system's, then the one beside the
// program, key by key: each answers for the keys the ones before it have no
// key line for.
TEST_F(ReadSettingFileTest, UserFileFirstThenTheSystemsThenTheOneBesideTheProgram) {
  const std::string beside = Write("LINKVLT.INI",
                                   "[General]\r\nBackups=SYSTEM.BAK\r\nPrinterPort=2\r\n"
                                   "TextFiles=UTF-8\r\nDataFile=SYSTEM.DAT\r\nLockAfter=5\r\n");
  const std::string system = Write("ETC.INI", "[General]\nPrinterPort=3\nLockAfter=\n");
  const std::string user =
      Write("USER.INI", "[General]\nBackups=MINE.BAK\nTextFiles=\nDataFile=MINE.DAT");
  const SettingsFiles all{user, beside, system};
  EXPECT_EQ(ReadSetting(all, "General", "Backups"), "MINE.BAK") << "the user's own wins";
  EXPECT_EQ(ReadSetting(all, "General", "PrinterPort"), "3") << "the system's before the program's";
  EXPECT_EQ(ReadSetting(all, "General", "LockAfter"), "") << "the system's empty value counts";
  EXPECT_EQ(ReadSetting(all, "General", "TextFiles"), "") << "an empty value switches off";
  EXPECT_EQ(ReadSetting(all, "General", "DataFile"), "SYSTEM.DAT")
      << "a last line without a line end is no key line";
  EXPECT_EQ(ReadSetting(all, "General", "Colour"), "");

  const SettingsFiles no_system{user, beside, ""};
  EXPECT_EQ(ReadSetting(no_system, "General", "PrinterPort"), "2");
  EXPECT_EQ(ReadSetting(SettingsFiles{"", beside, ""}, "General", "Backups"), "SYSTEM.BAK");
  EXPECT_EQ(ReadSetting(SettingsFiles{(dir_ / "NONE.INI").string(), beside, system}, "General",
                        "Backups"),
            "SYSTEM.BAK");
  EXPECT_EQ(ReadSetting(SettingsFiles{user, "", ""}, "General", "PrinterPort"), "");
  Write("USER.INI", "[Other]\nBackups=MINE.BAK\n");
  EXPECT_EQ(ReadSetting(all, "General", "Backups"), "SYSTEM.BAK")
      << "a key of another section is not the user's setting";
}

// A file that is there but cannot be read is named with the reason; its
// keys come from the other files. (Tests run as root, whom no file mode
// stops: a folder and a FIFO in the file's place, and a file over the cap.)
TEST_F(ReadSettingFileTest, FilesThatCannotBeReadAreNamedAndPassedOver) {
  const std::string beside = Write("LINKVLT.INI", "[General]\nBackups=BESIDE.BAK\n");
  const std::string folder = (dir_ / "FOLDER.INI").string();
  std::filesystem::create_directory(folder);
  const std::string fifo = (dir_ / "FIFO.INI").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = Write("BIG.INI", "[General]\nBackups=BIG.BAK\n");
  std::filesystem::resize_file(big, kMaxSettingsFileBytes + 1);
  const std::string missing = (dir_ / "NONE.INI").string();

  const SettingsFiles files{folder, beside, fifo};
  EXPECT_EQ(ReadSetting(files, "General", "Backups"), "BESIDE.BAK");
  const std::vector<UnreadableSettingsFile> unreadable = UnreadableSettingsFiles(files);
  ASSERT_EQ(unreadable.size(), 2u);
  EXPECT_EQ(unreadable[0].name, folder);
  EXPECT_EQ(unreadable[0].reason, "not a regular file");
  EXPECT_EQ(unreadable[1].name, fifo);
  EXPECT_EQ(unreadable[1].reason, "not a regular file");

  const SettingsFiles big_user{big, beside, missing};
  EXPECT_EQ(ReadSetting(big_user, "General", "Backups"), "BESIDE.BAK");
  const std::vector<UnreadableSettingsFile> too_big = UnreadableSettingsFiles(big_user);
  ASSERT_EQ(too_big.size(), 1u) << "a missing file is no fault";
  EXPECT_EQ(too_big[0].name, big);
  EXPECT_EQ(too_big[0].reason, "larger than 16 MiB");
  EXPECT_TRUE(UnreadableSettingsFiles(SettingsFiles{missing, beside, ""}).empty());
}

}  // namespace
}  // namespace settings
