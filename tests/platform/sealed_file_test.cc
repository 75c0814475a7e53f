// The sealed data file: round trips of whole tables, every way a file can be
// wrong (passphrase, a changed byte, a cut, a newer version, key settings
// out of range) refused with the file left alone, writes that seal afresh,
// the lock against other copies, forgetting and coming back, a new
// passphrase, and one file made and opened with the program's own settings.
#include "platform/sealed_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/sealed_format.h"
#include "support/common/sealed_bytes.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::kTestPassphrase;
using testing_support::ReadBytes;
using testing_support::SealedBytes;
using testing_support::TempDir;
using testing_support::UnsealedBytes;
using testing_support::WriteBytes;

SecureBytes Secret(const std::string& text) {
  SecureBytes bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

// n records whose bytes differ from record to record and inside each.
std::string Records(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string record(kRecordSize, ' ');
    const std::string name = "site " + std::to_string(i) + " pw" + std::to_string(i * 7919);
    record.replace(0, name.size(), name);
    record[kRecordSize - 1] = static_cast<char>('a' + i % 26);
    out += record;
  }
  return out;
}

std::string ReadAll(SealedFile& file) {
  std::string out(file.Length(), '\0');
  if (!out.empty()) {
    EXPECT_TRUE(file.ReadRecords(1, file.Length() / kRecordSize, out).ok());
  }
  return out;
}

class SealedFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.File("SITES.DAT"); }

  // Opens and unseals the file as it is on disk; the status of the first
  // step that failed.
  Status OpenFile(SealedFile& file, const std::string& passphrase = kTestPassphrase) {
    if (Status s = file.Open(Path()); !s.ok()) return s;
    return file.Unseal(Secret(passphrase));
  }

  TempDir dir;
  SealPolicy quick = SealPolicy::Quick();
};

TEST_F(SealedFileTest, WholeTablesComeBackByteForByte) {
  for (const int n : {0, 1, 340, 32767}) {
    SCOPED_TRACE(n);
    const std::string records = Records(n);
    WriteBytes(Path(), SealedBytes(records));
    EXPECT_EQ(ReadBytes(Path()).size(), kSealHeaderSize + records.size() + kSealTagSize);
    EXPECT_EQ(ReadBytes(Path()).find("site 0 pw"), std::string::npos) << "records in clear";
    SealedFile file(quick);
    ASSERT_TRUE(OpenFile(file).ok());
    EXPECT_EQ(file.Length(), records.size());
    EXPECT_EQ(ReadAll(file), records);
  }
}

TEST_F(SealedFileTest, EveryWayAFileCanBeWrongIsRefusedAndTheFileLeftAlone) {
  const std::string good = SealedBytes(Records(2));
  auto with_u32 = [&](size_t at, uint32_t v) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
  };
  auto with_u64 = [&](size_t at, uint64_t v) {
    std::string bytes = good;
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string passphrase;
    ErrorKind kind;
    const char* message;
  };
  std::vector<Case> cases = {
      {"wrong passphrase", good, "Correct horse", ErrorKind::kWrongPassphrase, "wrong passphrase"},
      {"newer version", with_u32(8, 3 | (1 << 16)), kTestPassphrase, ErrorKind::kRefused,
       "newer version"},
      {"unknown algorithms", with_u32(8, 2 | (7 << 16)), kTestPassphrase, ErrorKind::kRefused,
       "damaged"},
      {"absurd passes", with_u32(12, 0xFFFFFFFF), kTestPassphrase, ErrorKind::kRefused,
       "out of range"},
      {"absurd memory", with_u64(16, 1ull << 50), kTestPassphrase, ErrorKind::kRefused,
       "out of range (1 passes, 1048576 GiB; at most 8 passes and 8 KiB to 1 GiB)"},
      {"just over 1 GiB", with_u64(16, (1ull << 30) + 1), kTestPassphrase, ErrorKind::kRefused,
       "1073741825 bytes;"},
      {"no passes", with_u32(12, 0), kTestPassphrase, ErrorKind::kRefused, "out of range"},
      // Any payload length is the format's; bytes added to one fail its seal.
      {"half a record more", good + std::string(96, ' '), kTestPassphrase, ErrorKind::kRefused,
       "damaged"},
      {"header only", good.substr(0, kSealHeaderSize), kTestPassphrase, ErrorKind::kRefused,
       "cut short"},
      // The key check holds, so the passphrase is right and the file was changed.
      {"a record less", good.substr(0, good.size() - kRecordSize), kTestPassphrase,
       ErrorKind::kRefused, "the file is damaged"},
      {"a changed site", with_u32(kSealHeaderSize + 10, 0x01020304), kTestPassphrase,
       ErrorKind::kRefused, "the file is damaged"},
      {"a changed tag", with_u32(good.size() - 4, 0x01020304), kTestPassphrase, ErrorKind::kRefused,
       "the file is damaged"},
      {"a changed key check", with_u32(kSealHeaderSizeV1 + 4, 0x01020304), kTestPassphrase,
       ErrorKind::kWrongPassphrase, "wrong passphrase"},
  };
  // A changed byte anywhere: header fields, nonce, records and tag alike.
  for (size_t at = 8; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    cases.push_back({"flipped byte", bytes, kTestPassphrase, ErrorKind::kNone, ""});
  }
  for (size_t cut = 0; cut < good.size(); cut += 13) {
    cases.push_back({"cut", good.substr(0, cut), kTestPassphrase, ErrorKind::kNone, ""});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.what) + " #" + std::to_string(i));
    WriteBytes(Path(), c.bytes);
    SealedFile file(quick);
    const Status status = OpenFile(file, c.passphrase);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(file.unsealed());
    if (c.kind != ErrorKind::kNone) {
      EXPECT_EQ(status.kind(), c.kind) << status.message();
      EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();
      EXPECT_NE(status.message().find("SITES.DAT"), std::string::npos) << status.message();
    }
    EXPECT_TRUE(file.Close().ok());
    EXPECT_EQ(ReadBytes(Path()), c.bytes);
  }
}

TEST_F(SealedFileTest, TheProgramsOwnSettingsRefuseWeakFilesAndOpenTheirOwn) {
  WriteBytes(Path(), SealedBytes(Records(3)));
  SealedFile weak(SealPolicy::Shipped());
  EXPECT_EQ(weak.Open(Path()).kind(), ErrorKind::kRefused) << "8 KiB is below 64 MiB";

  const SealPolicy shipped = SealPolicy::Shipped();
  EXPECT_EQ(shipped.create.memlimit, 256u * 1024 * 1024);
  EXPECT_EQ(shipped.create.opslimit, 3u);
  std::vector<uint8_t> image;
  const std::string records = Records(3);
  ASSERT_TRUE(SealNewFile({reinterpret_cast<const uint8_t*>(records.data()), records.size()},
                          Secret("real settings"), shipped, &image)
                  .ok());
  WriteBytes(Path(), std::string(image.begin(), image.end()));
  SealedFile file(shipped);
  ASSERT_TRUE(file.Open(Path()).ok());
  EXPECT_EQ(file.header().kdf.memlimit, shipped.create.memlimit);
  EXPECT_EQ(file.header().kdf.opslimit, shipped.create.opslimit);
  ASSERT_TRUE(file.Unseal(Secret("real settings")).ok());
  EXPECT_EQ(ReadAll(file), records);
}

// A reader beside the holder: the table as the file holds it, and no change.
TEST_F(SealedFileTest, OpenForReadingUnsealsBesideTheHolderAndChangesNothing) {
  const std::string records = Records(3);
  WriteBytes(Path(), SealedBytes(records));
  const std::string before = ReadBytes(Path());
  SealedFile holder(quick);
  ASSERT_TRUE(OpenFile(holder).ok());
  SealedFile reader(quick);
  bool held = false;
  ASSERT_TRUE(reader.OpenForReading(Path(), &held).ok());
  EXPECT_TRUE(held);
  ASSERT_TRUE(reader.Unseal(Secret(kTestPassphrase)).ok());
  EXPECT_EQ(ReadAll(reader), records);
  EXPECT_FALSE(reader.WriteRecord(1, std::string(kRecordSize, 'x')).ok());
  EXPECT_FALSE(reader.Replace([](OutputSink&) { return true; }, 0).ok());
  EXPECT_FALSE(reader.ChangePassphrase(Secret("another one")).ok());
  EXPECT_TRUE(reader.CloseAndRemove().ok());
  EXPECT_EQ(ReadBytes(Path()), before);
  EXPECT_EQ(ReadAll(holder), records);
}

TEST_F(SealedFileTest, WritesSealAfreshAndTheFileAlwaysOpensOnTheNewTable) {
  const std::string records = Records(3);
  WriteBytes(Path(), SealedBytes(records));
  const std::string before = ReadBytes(Path());
  SealedFile file(quick);
  ASSERT_TRUE(OpenFile(file).ok());

  std::string changed = records;
  std::string record(kRecordSize, 'x');
  changed.replace(kRecordSize, kRecordSize, record);
  ASSERT_TRUE(file.WriteRecord(2, record).ok());
  changed += std::string(kRecordSize, 'y');
  ASSERT_TRUE(file.WriteRecord(4, std::string(kRecordSize, 'y')).ok());
  EXPECT_EQ(ReadAll(file), changed);

  const std::string after = ReadBytes(Path());
  EXPECT_EQ(UnsealedBytes(after), changed);
  EXPECT_EQ(after.substr(0, 40), before.substr(0, 40)) << "same passphrase, same salt";
  EXPECT_NE(after.substr(40, kSealNonceSize), before.substr(40, kSealNonceSize))
      << "a nonce is never used twice";
  EXPECT_EQ(after.find(std::string(kRecordSize, 'x')), std::string::npos);

  const std::string replaced = Records(5);
  ASSERT_TRUE(file.Replace(
                      [&](OutputSink& sink) {
                        return sink.Write(replaced.substr(0, 500)).ok() &&
                               sink.Write(replaced.substr(500)).ok();
                      },
                      replaced.size())
                  .ok());
  EXPECT_EQ(ReadAll(file), replaced);
  EXPECT_EQ(UnsealedBytes(ReadBytes(Path())), replaced);

  // A writer that gives up, or writes the wrong amount, changes nothing.
  const std::string kept = ReadBytes(Path());
  EXPECT_EQ(file.Replace([](OutputSink&) { return false; }, 0).kind(), ErrorKind::kCancelled);
  EXPECT_EQ(file.Replace([&](OutputSink& sink) { return sink.Write(replaced).ok(); },
                         replaced.size() - kRecordSize)
                .kind(),
            ErrorKind::kMismatch);
  EXPECT_EQ(ReadBytes(Path()), kept);
  EXPECT_EQ(ReadAll(file), replaced);
}

// Opening makes room for the next changes; tables that grow past it, shrink
// and grow again in place all come back whole.
TEST_F(SealedFileTest, TablesGrowPastTheRoomMadeAtOpeningAndShrinkAgain) {
  WriteBytes(Path(), SealedBytes(Records(3)));
  SealedFile file(quick);
  ASSERT_TRUE(OpenFile(file).ok());
  for (const int n : {4, 70, 500, 2, 0, 66}) {
    SCOPED_TRACE(n);
    const std::string table = Records(n);
    ASSERT_TRUE(
        file.Replace([&](OutputSink& sink) { return sink.Write(table).ok(); }, table.size()).ok());
    EXPECT_EQ(ReadAll(file), table);
    const std::string added(kRecordSize, 'z');
    ASSERT_TRUE(file.WriteRecord(static_cast<uint64_t>(n) + 1, added).ok());
    EXPECT_EQ(ReadAll(file), table + added);
    EXPECT_EQ(UnsealedBytes(ReadBytes(Path())), table + added);
  }
  // A writer that finds out its length as it goes (an import): the table is
  // what it wrote, grown past every room made for it; part of a record is
  // refused and changes nothing.
  const std::string long_table = Records(900);
  ASSERT_TRUE(file.Replace(
                      [&](OutputSink& sink) {
                        for (size_t at = 0; at < long_table.size(); at += 1000) {
                          if (!sink.Write(long_table.substr(at, 1000)).ok()) return false;
                        }
                        return true;
                      },
                      kLengthAsWritten)
                  .ok());
  EXPECT_EQ(ReadAll(file), long_table);
  EXPECT_EQ(UnsealedBytes(ReadBytes(Path())), long_table);
  const std::string kept = ReadBytes(Path());
  EXPECT_EQ(
      file.Replace([&](OutputSink& sink) { return sink.Write(long_table.substr(0, 300)).ok(); },
                   kLengthAsWritten)
          .kind(),
      ErrorKind::kMismatch);
  EXPECT_EQ(ReadBytes(Path()), kept);
  EXPECT_EQ(ReadAll(file), long_table);
}

TEST_F(SealedFileTest, AnotherCopyIsKeptOutAndForgettingNeedsThePassphraseAgain) {
  const std::string records = Records(2);
  WriteBytes(Path(), SealedBytes(records));
  SealedFile file(quick);
  ASSERT_TRUE(OpenFile(file).ok());

  SealedFile second(quick);
  EXPECT_EQ(second.Open(Path()).kind(), ErrorKind::kInUse);
  RecordFile plain;
  EXPECT_EQ(plain.Open(Path()).kind(), ErrorKind::kInUse);

  file.Forget();
  EXPECT_FALSE(file.unsealed());
  std::string buffer(kRecordSize, '\0');
  EXPECT_EQ(file.ReadRecord(1, buffer).kind(), ErrorKind::kSealed);
  EXPECT_EQ(file.WriteRecord(1, buffer).kind(), ErrorKind::kSealed);
  EXPECT_EQ(file.Unseal(Secret("nope")).kind(), ErrorKind::kWrongPassphrase);
  ASSERT_TRUE(file.Unseal(Secret(kTestPassphrase)).ok());
  EXPECT_EQ(ReadAll(file), records);
}

TEST_F(SealedFileTest, ANewPassphraseGetsANewSaltAndTheOldOneNoLongerOpens) {
  const std::string records = Records(4);
  WriteBytes(Path(), SealedBytes(records));
  const std::string before = ReadBytes(Path());
  {
    SealedFile file(quick);
    ASSERT_TRUE(OpenFile(file).ok());
    ASSERT_TRUE(file.ChangePassphrase(Secret("new one")).ok());
    EXPECT_EQ(ReadAll(file), records);
  }
  const std::string after = ReadBytes(Path());
  EXPECT_NE(after.substr(24, kSealSaltSize), before.substr(24, kSealSaltSize));
  EXPECT_EQ(UnsealedBytes(after), std::nullopt);
  EXPECT_EQ(UnsealedBytes(after, "new one"), records);
}

// A sync tool's copy of the file, written by the other machine's program,
// opens with the key this file holds; a file sealed under another salt (the
// same passphrase set afresh) or a copy damaged in its payload does not, and
// nothing opens once the key is forgotten.
TEST_F(SealedFileTest, TheHeldKeyOpensOtherVersionsOfTheFileAndNothingElse) {
  const std::string ours = SealedBytes(Records(2));
  WriteBytes(Path(), ours);
  SealedFile file(quick);
  ASSERT_TRUE(OpenFile(file).ok());
  const auto open = [&file, this](const std::string& bytes, SecureBytes* records) {
    const std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size());
    SealHeader header;
    if (Status s = ParseSealHeader(image, image.size(), quick, "copy", &header); !s.ok()) return s;
    return file.UnsealWithHeldKey(image, header, "copy", records);
  };
  const std::string theirs = Records(5);
  SecureBytes records;
  ASSERT_TRUE(open(testing_support::ResealedBytes(ours, theirs), &records).ok());
  EXPECT_EQ(records.view(), theirs);

  EXPECT_EQ(open(SealedBytes(theirs), &records).kind(), ErrorKind::kWrongPassphrase);
  std::string damaged = testing_support::ResealedBytes(ours, theirs);
  damaged[kSealHeaderSize + 3] ^= 1;
  EXPECT_EQ(open(damaged, &records).kind(), ErrorKind::kRefused);
  file.Forget();
  EXPECT_EQ(open(testing_support::ResealedBytes(ours, theirs), &records).kind(),
            ErrorKind::kWrongPassphrase);
}

TEST(SealHeaderTest, LayoutIsAsDocumented) {
  SealHeader header;
  header.kdf = {3, 0x10000000};
  for (size_t i = 0; i < kSealSaltSize; ++i) header.salt[i] = static_cast<uint8_t>(0xA0 + i);
  for (size_t i = 0; i < kSealNonceSize; ++i) header.nonce[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < kSealCheckSize; ++i) header.check[i] = static_cast<uint8_t>(0xC0 + i);
  const auto bytes = EncodeSealHeader(header);
  const uint8_t expected_start[24] = {0x89, 'L', 'V', 'S', 'E', 'A', 'L', 0x1A, 2, 0, 1, 0,
                                      3,    0,   0,   0,   0,   0,   0,   0x10, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expected_start, sizeof expected_start), 0);
  EXPECT_EQ(bytes[24], 0xA0);
  EXPECT_EQ(bytes[39], 0xAF);
  EXPECT_EQ(bytes[40], 0);
  EXPECT_EQ(bytes[63], 23);
  EXPECT_EQ(bytes[64], 0xC0);
  EXPECT_EQ(bytes[95], 0xDF);
}

}  // namespace
}  // namespace platform
