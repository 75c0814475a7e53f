// Turning data files from one layout to the other on disk: the way there
// and back gives the DOS file byte for byte, a field that would be lost
// stops the turn unless cutting is asked for, and a refused or failed turn
// leaves the file exactly as it was.
#include "app/layout_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/record_file.h"
#include "platform/work_file.h"
#include "sites/long_layout/long_table.h"
#include "support/common/passphrase_pipe.h"
#include "support/common/sealed_bytes.h"
#include "support/common/temp_dir.h"
#include "support/screen_fixture.h"

namespace app {
namespace {

using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class LayoutCommandsTest : public ::testing::Test {
 protected:
  int Run(LayoutTarget target, bool cut = false) {
    output.str("");
    errors.str("");
    LayoutCommandIo io;
    io.cut = cut;
    io.now = 1'767'225'600'000'000'000;
    io.output = &output;
    io.errors = &errors;
    // An encrypted file's passphrase as a script gives it.
    io.policy = platform::SealPolicy::Quick();
    testing_support::PassphrasePipe pipe(passphrase + "\n");
    io.passphrase_fd = std::stoi(pipe.fd());
    return RunLayoutCommand(target, path, io);
  }

  // The table of the file: an encrypted one must stay encrypted.
  std::string TableOf(bool sealed) {
    const std::string bytes = ReadBytes(path);
    if (!sealed) return bytes;
    EXPECT_TRUE(testing_support::LooksSealed(bytes)) << "the encrypted file became plain";
    return testing_support::UnsealedBytes(bytes).value_or("(does not open)");
  }

  void WriteTable(const std::string& table, bool sealed) {
    WriteBytes(path, sealed ? testing_support::SealedBytes(table) : table);
  }

  sites::LongTable ReadLong() {
    const std::string bytes = ReadBytes(path);
    sites::LongTable table;
    const platform::Status s = sites::ParseLongTable(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "SITES.DAT", &table);
    EXPECT_TRUE(s.ok()) << s.message();
    return table;
  }

  void WriteLong(const sites::LongTable& table) {
    std::string bytes;
    sites::SerializeLongTable(table, &bytes);
    WriteBytes(path, bytes);
  }

  // Only the data file is in the folder: no work file left behind.
  bool FolderHoldsOnlyTheDataFile() const {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ++files;
      if (entry.path() != path) return false;
    }
    return files == 1;
  }

  testing_support::TempDir dir;
  std::string path = dir.File("SITES.DAT");
  std::ostringstream output;
  std::ostringstream errors;
  std::string passphrase = testing_support::kTestPassphrase;
};

TEST_F(LayoutCommandsTest, ADosFileTurnedLongAndBackIsByteForByteTheSame) {
  std::string dos = TableBytes({{"alpha", "https://a.example/", "web", "ann", "pw", "note"},
                                {"", "", "", "", "", ""},
                                {"\x84rger \x01", "  lead", "\xff", "\x1b", "p\x7f", "\xe0\xe1"}});
  dos[2 * 192 + 20] = '\0';  // a NUL inside a name
  WriteBytes(path, dos);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(Run(LayoutTarget::kLong), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: " + path + " is in the long-field layout (3 sites)\n");
  const sites::LongTable table = ReadLong();
  ASSERT_EQ(table.sites.size(), 3u);
  EXPECT_EQ(table.sites[0].Text(sites::Field::kAddress), "https://a.example/");
  EXPECT_EQ(table.sites[2].Text(sites::Field::kSiteName),
            "\xc3\xa4rger \xe2\x98\xba" + std::string(13, ' ') + "\xe2\x90\x80");  // ärger ☺ ␀
  EXPECT_EQ(table.sites[0].created, 1'767'225'600'000'000'000);
  EXPECT_EQ(testing_support::FileMode(path), 0640) << "the rewrite keeps the file's mode";

  ASSERT_EQ(Run(LayoutTarget::kDos), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: " + path + " is in the DOS layout (3 sites)\n");
  EXPECT_TRUE(ReadBytes(path) == dos);
  EXPECT_TRUE(FolderHoldsOnlyTheDataFile());

  // An empty table too: a header alone, and back to an empty file.
  WriteBytes(path, "");
  ASSERT_EQ(Run(LayoutTarget::kLong), 0) << errors.str();
  EXPECT_EQ(ReadBytes(path).size(), sites::kLongHeaderSize);
  ASSERT_EQ(Run(LayoutTarget::kDos), 0) << errors.str();
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(LayoutCommandsTest, AnEncryptedFileTurnsLongAndBackUnderItsPassphrase) {
  const std::string dos = TableBytes({{"alpha", "https://a.example/", "web", "ann", "pw", "note"},
                                      {"\x84rger \x01", "", "", "\x1b", "p\x7f", "\xe0"}});
  WriteTable(dos, /*sealed=*/true);
  ASSERT_EQ(Run(LayoutTarget::kLong), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: " + path + " is in the long-field layout (2 sites)\n");
  const std::string long_file = TableOf(true);
  sites::LongTable table;
  ASSERT_TRUE(
      sites::ParseLongTable({reinterpret_cast<const uint8_t*>(long_file.data()), long_file.size()},
                            "SITES", &table)
          .ok());
  ASSERT_EQ(table.sites.size(), 2u);
  EXPECT_EQ(table.sites[1].Text(sites::Field::kSiteName), "\xc3\xa4rger \xe2\x98\xba");

  // And back: the same records under the same passphrase.
  ASSERT_EQ(Run(LayoutTarget::kDos), 0) << errors.str();
  EXPECT_TRUE(TableOf(true) == dos) << "the DOS records come back byte for byte";
  EXPECT_TRUE(FolderHoldsOnlyTheDataFile());
}

// Both turns make the new file a block of sites at a time as they write it:
// a table of several blocks, with odd bytes and fields that do not fit in
// each, comes out whole and in order, plain or encrypted.
TEST_F(LayoutCommandsTest, ATableOfManyBlocksTurnsWholeAndInOrder) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"site " + n, "https://" + n + ".example/", i % 7 == 0 ? "\x84\x01" : "web",
                    "user" + n, "pw" + n, i % 5 == 0 ? "caf\x82 " + n : ""});
  }
  const std::string dos = TableBytes(rows);
  for (const bool sealed : {false, true}) {
    WriteTable(dos, sealed);
    ASSERT_EQ(Run(LayoutTarget::kLong), 0) << errors.str();
    const std::string long_file = TableOf(sealed);
    sites::LongTable table;
    ASSERT_TRUE(
        sites::ParseLongTable(
            {reinterpret_cast<const uint8_t*>(long_file.data()), long_file.size()}, "SITES", &table)
            .ok());
    ASSERT_EQ(table.sites.size(), rows.size());
    EXPECT_EQ(table.sites[4095].Text(sites::Field::kUsername), "user4095");
    EXPECT_EQ(table.sites[4095].Text(sites::Field::kComment), "caf\xc3\xa9 4095");
    ASSERT_EQ(Run(LayoutTarget::kDos), 0) << errors.str();
    EXPECT_TRUE(TableOf(sealed) == dos) << "the records come back byte for byte";
    EXPECT_TRUE(FolderHoldsOnlyTheDataFile());
  }

  // Fields too long in sites of the first and the last block.
  sites::LongTable table;
  WriteBytes(path, dos);
  ASSERT_EQ(Run(LayoutTarget::kLong), 0) << errors.str();
  table = ReadLong();
  table.sites[3].Text(sites::Field::kPassword) = std::string(20, 'x');
  table.sites[4999].Text(sites::Field::kSiteName) = "\xe6\xbc\xa2";  // 漢
  WriteLong(table);
  const std::string long_file = ReadBytes(path);
  EXPECT_NE(Run(LayoutTarget::kDos), 0);
  EXPECT_NE(errors.str().find("site 4 (site 3), Password: longer than 15"), std::string::npos)
      << errors.str();
  EXPECT_NE(errors.str().find("site 5000 (\xe6\xbc\xa2), Name Of Site: holds characters"),
            std::string::npos)
      << errors.str();
  EXPECT_TRUE(ReadBytes(path) == long_file);
  ASSERT_EQ(Run(LayoutTarget::kDos, /*cut=*/true), 0) << errors.str();
  EXPECT_EQ(output.str(),
            "linkvlt: " + path + " is in the DOS layout (5000 sites, 2 fields cut)\n");
  const std::string cut = ReadBytes(path);
  ASSERT_EQ(cut.size(), dos.size());
  EXPECT_EQ(cut.substr(3 * 192 + sites::LayoutOf(sites::Field::kPassword).offset, 15),
            std::string(15, 'x'));
  EXPECT_EQ(cut.substr(4999 * 192, 1), "?");
  EXPECT_TRUE(cut.substr(192 * 4, 192 * 4995) == dos.substr(192 * 4, 192 * 4995));
}

TEST_F(LayoutCommandsTest, TheDosTurnNamesEveryFieldThatWouldBeLostAndCutsOnlyWhenAsked) {
  sites::LongTable table;
  table.sites.resize(3);
  table.sites[0].id[0] = 1;
  table.sites[0].Text(sites::Field::kSiteName) = "Bitwarden";
  table.sites[0].Text(sites::Field::kPassword) = "correct-horse-battery-staple";
  table.sites[1].id[0] = 2;
  table.sites[1].Text(sites::Field::kSiteName) = "fits";
  table.sites[2].id[0] = 3;
  table.sites[2].Text(sites::Field::kSiteName) =
      "\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82";  // ВКонт
  table.sites[2].Text(sites::Field::kUsername) = "john@example.org";
  WriteLong(table);
  const std::string before = ReadBytes(path);

  EXPECT_EQ(Run(LayoutTarget::kDos), 1);
  EXPECT_EQ(errors.str(),
            "linkvlt: site 1 (Bitwarden), Password: longer than 15 characters\n"
            "linkvlt: site 3 (\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82), Name Of Site: holds "
            "characters code page 437 lacks\n"
            "linkvlt: site 3 (\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82), Username: longer than 15 "
            "characters\n"
            "linkvlt: " +
                path +
                ": 3 fields do not fit the DOS layout; nothing was changed (cutting them was not "
                "asked for)\n");
  EXPECT_EQ(output.str(), "");
  EXPECT_TRUE(ReadBytes(path) == before);
  EXPECT_TRUE(FolderHoldsOnlyTheDataFile());

  ASSERT_EQ(Run(LayoutTarget::kDos, /*cut=*/true), 0) << errors.str();
  EXPECT_EQ(output.str(), "linkvlt: " + path + " is in the DOS layout (3 sites, 3 fields cut)\n");
  EXPECT_TRUE(ReadBytes(path) == TableBytes({{"Bitwarden", "", "", "", "correct-horse-b", ""},
                                             {"fits"},
                                             {"?????", "", "", "john@example.or", "", ""}}));
}

TEST_F(LayoutCommandsTest, FilesThatCannotBeTurnedAreRefusedAndLeftAsTheyWere) {
  sites::LongTable long_table;
  long_table.sites.resize(1);
  std::string long_file;
  sites::SerializeLongTable(long_table, &long_file);
  std::string damaged = long_file;
  damaged += 'x';
  const struct {
    const char* what;
    LayoutTarget target;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"long already", LayoutTarget::kLong, long_file, ": is in the long-field layout already"},
      {"DOS already", LayoutTarget::kDos, TableBytes({{"a"}}), ": is in the DOS layout already"},
      {"damaged", LayoutTarget::kDos, damaged, ": has bytes after its last tombstone"},
      {"part of a record", LayoutTarget::kLong, std::string(191, 'a'),
       ": its length is not a whole number of 192-byte records"},
      {"encrypted, long already", LayoutTarget::kLong, testing_support::SealedBytes(long_file),
       ": is in the long-field layout already"},
      {"encrypted, DOS already", LayoutTarget::kDos,
       testing_support::SealedBytes(TableBytes({{"a"}})), ": is in the DOS layout already"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    EXPECT_EQ(Run(c.target), 1) << c.what;
    EXPECT_NE(errors.str().find(path + c.reason), std::string::npos) << c.what << errors.str();
    EXPECT_EQ(output.str(), "") << c.what;
    EXPECT_TRUE(ReadBytes(path) == c.bytes) << c.what;
    EXPECT_TRUE(FolderHoldsOnlyTheDataFile()) << c.what;
  }

  // A wrong passphrase opens nothing and changes nothing.
  const std::string sealed = testing_support::SealedBytes(TableBytes({{"a"}}));
  WriteBytes(path, sealed);
  passphrase = "wrong horse";
  EXPECT_EQ(Run(LayoutTarget::kLong), 1);
  EXPECT_NE(errors.str().find("wrong passphrase"), std::string::npos) << errors.str();
  EXPECT_TRUE(ReadBytes(path) == sealed);
  passphrase = testing_support::kTestPassphrase;

  // Another copy holds the file: refused before anything is read.
  WriteBytes(path, TableBytes({{"held"}}));
  platform::RecordFile holder;
  ASSERT_TRUE(holder.Open(path).ok());
  EXPECT_EQ(Run(LayoutTarget::kLong), 1);
  EXPECT_TRUE(ReadBytes(path) == TableBytes({{"held"}}));
  ASSERT_TRUE(holder.Close().ok());

  // A name that leads to no file makes none.
  std::filesystem::remove(path);
  EXPECT_EQ(Run(LayoutTarget::kLong), 1);
  EXPECT_NE(errors.str().find("no such data file"), std::string::npos) << errors.str();
  EXPECT_FALSE(testing_support::Exists(path));
}

// Every file operation of a turn failing in its turn (a full disk, a failed
// flush, a rename refused): the file holds the old layout or the new one,
// whole, and no work file is left.
TEST_F(LayoutCommandsTest, AFailureAtAnyStepLeavesTheOldLayoutOrTheNewOne) {
  const std::string dos = TableBytes({{"alpha", "a.example"}, {"beta", "b.example"}});
  for (const bool sealed : {false, true})
    for (const LayoutTarget target : {LayoutTarget::kLong, LayoutTarget::kDos}) {
      SCOPED_TRACE(sealed ? "encrypted" : "plain");
      WriteTable(dos, sealed);
      if (target == LayoutTarget::kDos) {
        ASSERT_EQ(Run(LayoutTarget::kLong), 0);
      }
      const std::string before = ReadBytes(path);
      uint64_t operations = 0;
      {
        platform::FaultPlan dry_run;
        ASSERT_EQ(Run(target), 0) << errors.str();
        operations = dry_run.count();
      }
      const std::string after = ReadBytes(path);
      ASSERT_GT(operations, 5u);
      bool some_failed = false;  // the plan reached the turn's own writes
      for (uint64_t k = 1; k <= operations; ++k) {
        WriteBytes(path, before);
        int status = 0;
        {
          platform::FaultPlan plan;
          plan.FailOnce(k, ENOSPC);
          status = Run(target);
        }
        const std::string now = sealed ? TableOf(true) : ReadBytes(path);
        if (status == 0 && target == LayoutTarget::kDos) {
          EXPECT_TRUE(now == dos) << k;
        } else if (status == 0) {
          // New ids every time: the same layout and size, and back to the DOS file.
          EXPECT_EQ(ReadBytes(path).size(), after.size()) << k;
          EXPECT_TRUE(now.starts_with("\x1aLVLONG\n")) << k;
          ASSERT_EQ(Run(LayoutTarget::kDos), 0) << k;
          EXPECT_TRUE(TableOf(sealed) == dos) << k;
        } else {
          some_failed = true;
          EXPECT_TRUE(ReadBytes(path) == before) << "operation " << k << ": " << errors.str();
        }
        // The old file stays under the work name only where its removal
        // after the exchange failed; the next start removes it.
        const std::string work = dir.File(platform::kWorkFileName);
        if (testing_support::Exists(work) && ReadBytes(work) == before) unlink(work.c_str());
        EXPECT_TRUE(FolderHoldsOnlyTheDataFile()) << k;
      }
      EXPECT_TRUE(some_failed);
    }
}

}  // namespace
}  // namespace app
