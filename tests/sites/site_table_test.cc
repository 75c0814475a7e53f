// Sites read and written one at a time whatever the layout: a long-field
// file, plain or sealed, is read whole at its open, and each change puts a
// new file in place that reads back as the table in memory.
#include "sites/site_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "platform/passphrase_text.h"
#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "support/common/sealed_bytes.h"
#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

LongSite MakeLong(uint8_t id, const std::string& name, const std::string& password) {
  LongSite site;
  site.id[0] = id;
  site.created = 1000 + id;
  site.changed = 2000 + id;
  site.Text(Field::kSiteName) = name;
  site.Text(Field::kPassword) = password;
  return site;
}

std::string LongBytes(const LongTable& table) {
  std::string bytes;
  SerializeLongTable(table, &bytes);
  return bytes;
}

LongTable ParsedFile(const std::string& bytes) {
  LongTable table;
  EXPECT_TRUE(ParseLongTable(Bytes(bytes), "test", &table).ok());
  return table;
}

class SiteTableTest : public testing_support::SiteFileTest {
 protected:
  LongTable TwoSites() {
    LongTable table;
    // 東京 with a 200-character password, and café
    table.sites = {MakeLong(1, "\xe6\x9d\xb1\xe4\xba\xac", std::string(200, 'p')),
                   MakeLong(2, "caf\xc3\xa9", "x")};
    return table;
  }

  void OpenSealed(const std::string& payload) {
    WriteBytes(state.data_file_name, testing_support::SealedBytes(payload));
    CloseDataFile(state);
    auto file = std::make_unique<platform::SealedFile>(platform::SealPolicy::Quick());
    const platform::Status opened = file->Open(state.data_file_name);
    ASSERT_TRUE(opened.ok()) << opened.message();
    platform::SecureBytes passphrase(sizeof testing_support::kTestPassphrase - 1);
    std::copy_n(testing_support::kTestPassphrase, passphrase.size(), passphrase.data());
    ASSERT_TRUE(file->Unseal(passphrase).ok());
    ASSERT_TRUE(OpenSealedDataFile(state, std::move(file)).ok());
  }
};

TEST_F(SiteTableTest, ALongFileOpensWholeAndReadsAsSites) {
  const LongTable table = TwoSites();
  WriteBytes(state.data_file_name, LongBytes(table));
  CloseDataFile(state);
  ASSERT_TRUE(ReopenDataFile(state).ok());
  EXPECT_EQ(LayoutOf(state), Layout::kLong);
  EXPECT_EQ(state.record_count, 2);
  Site site;
  ASSERT_TRUE(ReadSite(state, 1, &site));
  EXPECT_EQ(site.layout, Layout::kLong);
  EXPECT_EQ(site.Text(Field::kPassword), std::string(200, 'p'));
  EXPECT_EQ(site.id, table.sites[0].id);
  EXPECT_FALSE(ReadSite(state, 3, &site));
  EXPECT_FALSE(ReadSite(state, 0, &site));
}

TEST_F(SiteTableTest, EditKeepsIdAndCreatedAndAddGivesAFreshId) {
  WriteBytes(state.data_file_name, LongBytes(TwoSites()));
  CloseDataFile(state);
  ASSERT_TRUE(ReopenDataFile(state).ok());
  Site edited = SiteAt(state, 2);
  edited.Text(Field::kComment) = "\xf0\x9f\x94\x91 key";  // 🔑
  ASSERT_TRUE(WriteSite(state, 2, edited).ok());
  Site added(Layout::kLong);
  added.Text(Field::kSiteName) = "new";
  ASSERT_TRUE(WriteSite(state, 3, added).ok());
  EXPECT_EQ(state.record_count, 3);

  const LongTable on_disk = ParsedFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 3u);
  EXPECT_EQ(on_disk, state.long_table.ToTable());
  EXPECT_EQ(on_disk.sites[1].id, TwoSites().sites[1].id);
  EXPECT_EQ(on_disk.sites[1].created, TwoSites().sites[1].created);
  EXPECT_GT(on_disk.sites[1].changed, TwoSites().sites[1].changed);
  EXPECT_EQ(on_disk.sites[1].Text(Field::kComment), "\xf0\x9f\x94\x91 key");
  EXPECT_NE(on_disk.sites[2].id, SiteId{});
  EXPECT_EQ(on_disk.sites[2].created, on_disk.sites[2].changed);
}

TEST_F(SiteTableTest, AChangeRefusedBecauseAnotherProgramChangedTheFileLeavesBothAlone) {
  WriteBytes(state.data_file_name, LongBytes(TwoSites()));
  CloseDataFile(state);
  ASSERT_TRUE(ReopenDataFile(state).ok());
  const LongTable before = state.long_table.ToTable();
  // Another program's file under the name: the change must not go over it.
  LongTable other;
  other.sites = {MakeLong(9, "theirs", "")};
  const std::string theirs = LongBytes(other);
  WriteBytes(state.data_file_name + ".new", theirs);
  std::rename((state.data_file_name + ".new").c_str(), state.data_file_name.c_str());
  // An edit and an add alike: the table in memory is put back as it was.
  Site site = SiteAt(state, 1);
  site.Text(Field::kSiteName) = "mine";
  for (const int n : {1, 3}) {
    SCOPED_TRACE(n);
    const platform::Status written = WriteSite(state, n, site);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.kind(), platform::ErrorKind::kReplaced);
    EXPECT_EQ(state.long_table.ToTable(), before);
    EXPECT_EQ(state.record_count, 2);
    EXPECT_EQ(ReadBytes(state.data_file_name), theirs);
  }
}

TEST_F(SiteTableTest, TheRecordPathsNeverWriteIntoALongFile) {
  const std::string bytes = LongBytes(TwoSites());
  WriteBytes(state.data_file_name, bytes);
  CloseDataFile(state);
  ASSERT_TRUE(ReopenDataFile(state).ok());
  EXPECT_FALSE(WriteRecord(state, 1).ok());
  EXPECT_EQ(DataBytes(), bytes);
}

TEST_F(SiteTableTest, ASealedLongFileStaysSealedThroughAChange) {
  OpenSealed(LongBytes(TwoSites()));
  EXPECT_EQ(LayoutOf(state), Layout::kLong);
  ASSERT_EQ(state.record_count, 2);
  Site site = SiteAt(state, 1);
  site.Text(Field::kUsername) = "john@example.org-is-longer-than-fifteen";
  ASSERT_TRUE(WriteSite(state, 1, site).ok());
  const std::string file = DataBytes();
  ASSERT_TRUE(testing_support::LooksSealed(file));
  const std::optional<std::string> payload = testing_support::UnsealedBytes(file);
  ASSERT_TRUE(payload.has_value());
  const LongTable inside = ParsedFile(*payload);
  ASSERT_EQ(inside.sites.size(), 2u);
  EXPECT_EQ(inside.sites[0].Text(Field::kUsername), "john@example.org-is-longer-than-fifteen");
  EXPECT_EQ(file.find("john@example"), std::string::npos);
}

TEST_F(SiteTableTest, ASealedPayloadOfPartRecordsIsRefusedOnceDecrypted) {
  WriteBytes(state.data_file_name, testing_support::SealedBytes(std::string(200, ' ')));
  CloseDataFile(state);
  auto file = std::make_unique<platform::SealedFile>(platform::SealPolicy::Quick());
  ASSERT_TRUE(file->Open(state.data_file_name).ok());
  platform::SecureBytes passphrase(sizeof testing_support::kTestPassphrase - 1);
  std::copy_n(testing_support::kTestPassphrase, passphrase.size(), passphrase.data());
  ASSERT_TRUE(file->Unseal(passphrase).ok());
  const platform::Status opened = OpenSealedDataFile(state, std::move(file));
  EXPECT_FALSE(opened.ok());
  EXPECT_NE(opened.message().find("its length is wrong"), std::string::npos) << opened.message();
}

TEST_F(SiteTableTest, ADosFileStillReadsAndWritesRecordsByteForByte) {
  WriteSites({{"alpha", "http://a", "t", "u", "p", "c"}, {"beta"}});
  EXPECT_EQ(LayoutOf(state), Layout::kDos);
  const std::string before = DataBytes();
  Site site = SiteAt(state, 1);
  EXPECT_EQ(site.Text(Field::kAddress), "http://a");
  ASSERT_TRUE(WriteSite(state, 1, site).ok());
  EXPECT_EQ(DataBytes(), before);
}

TEST_F(SiteTableTest, ADamagedLongFileIsRefusedWithItsReasonAndLeftClosed) {
  std::string bytes = LongBytes(TwoSites());
  bytes.resize(bytes.size() - 3);
  WriteBytes(state.data_file_name, bytes);
  CloseDataFile(state);
  const platform::Status opened = ReopenDataFile(state);
  EXPECT_FALSE(opened.ok());
  EXPECT_FALSE(state.data_file->is_open());
  EXPECT_EQ(DataBytes(), bytes);
}

}  // namespace
}  // namespace sites
