// A reader and a writer of encrypted data files made from the format page
// (docs/encrypted-data-file.md) alone, with libsodium and nothing of the
// program's: the program's version 2 files open in it, and the version 1
// files it writes open in the program and come back as version 2, under the
// same passphrase, at their next change.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sealed_file.h"
#include "support/common/sealed_bytes.h"
#include "support/common/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t Le(const Bytes& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

void PutLe(Bytes& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

constexpr uint8_t kMagic[8] = {0x89, 'L', 'V', 'S', 'E', 'A', 'L', 0x1A};

bool PassphraseKey(const std::string& passphrase, const Bytes& file, uint8_t key[32]) {
  return crypto_pwhash(key, 32, passphrase.data(), passphrase.size(), file.data() + 24,
                       Le(file, 12, 4), static_cast<size_t>(Le(file, 16, 8)),
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

enum class Outcome { kOpened, kWrongPassphrase, kDamaged, kNotSealed };

struct Read {
  Outcome outcome = Outcome::kNotSealed;
  std::string payload;
};

// Version 2 as the page gives it.
Read ReadVersion2(const Bytes& file, const std::string& passphrase) {
  if (file.size() < 96 + 16 || std::memcmp(file.data(), kMagic, 8) != 0 || Le(file, 8, 2) != 2 ||
      Le(file, 10, 2) != 1) {
    return {};
  }
  uint8_t key[32];
  if (!PassphraseKey(passphrase, file, key)) return {};
  uint8_t check_key[32];
  uint8_t payload_key[32];
  crypto_kdf_derive_from_key(check_key, 32, 1, "LVSEALv2", key);
  crypto_kdf_derive_from_key(payload_key, 32, 2, "LVSEALv2", key);
  uint8_t check[32];
  crypto_generichash(check, 32, file.data(), 64, check_key, 32);
  if (std::memcmp(check, file.data() + 64, 32) != 0) return {Outcome::kWrongPassphrase, {}};
  std::string payload(file.size() - 96 - 16, '\0');
  unsigned long long length = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<uint8_t*>(payload.data()), &length, nullptr, file.data() + 96,
          file.size() - 96, file.data(), 96, file.data() + 40, payload_key) != 0) {
    return {Outcome::kDamaged, {}};
  }
  return {Outcome::kOpened, payload};
}

// Version 1 as the page gives it: no check, the passphrase key seals.
Bytes WriteVersion1(const std::string& records, const std::string& passphrase, uint32_t ops,
                    uint64_t memory) {
  Bytes file(64 + records.size() + 16, 0);
  std::memcpy(file.data(), kMagic, 8);
  PutLe(file, 8, 1, 2);
  PutLe(file, 10, 1, 2);
  PutLe(file, 12, ops, 4);
  PutLe(file, 16, memory, 8);
  randombytes_buf(file.data() + 24, 16 + 24);
  uint8_t key[32];
  EXPECT_TRUE(PassphraseKey(passphrase, file, key));
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      file.data() + 64, &length, reinterpret_cast<const uint8_t*>(records.data()), records.size(),
      file.data(), 64, nullptr, file.data() + 40, key);
  return file;
}

std::string Records(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string record(192, ' ');
    const std::string text = "site" + std::to_string(i) + " secret-" + std::to_string(i * 31);
    record.replace(0, text.size(), text);
    out += record;
  }
  return out;
}

platform::SecureBytes Secret(const std::string& text) {
  platform::SecureBytes bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

TEST(SealedReaderTest, TheProgramsFilesOpenInAReaderWrittenFromTheFormatPage) {
  ASSERT_GE(sodium_init(), 0);
  const std::string records = Records(3);
  const Bytes file = ToBytes(testing_support::SealedBytes(records, "r\xC3\xA9sum\xC3\xA9"));
  EXPECT_EQ(file.size(), 96u + records.size() + 16u);
  const Read read = ReadVersion2(file, "r\xC3\xA9sum\xC3\xA9");
  ASSERT_EQ(read.outcome, Outcome::kOpened);
  EXPECT_EQ(read.payload, records);
  EXPECT_EQ(ReadVersion2(file, "resume").outcome, Outcome::kWrongPassphrase);
  Bytes changed = file;
  changed[96 + 200] ^= 0x40;
  EXPECT_EQ(ReadVersion2(changed, "r\xC3\xA9sum\xC3\xA9").outcome, Outcome::kDamaged);
}

TEST(SealedReaderTest, AVersion1FileOpensAndIsWrittenAsVersion2UnderTheSamePassphrase) {
  ASSERT_GE(sodium_init(), 0);
  testing_support::TempDir dir;
  const std::string path = dir.File("OLD.DAT");
  const std::string records = Records(2);
  const Bytes v1 =
      WriteVersion1(records, "old words", crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
  testing_support::WriteBytes(path, std::string(v1.begin(), v1.end()));

  platform::SealedFile file(platform::SealPolicy::Quick());
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_EQ(file.header().version, 1);
  EXPECT_EQ(file.Unseal(Secret("old wordz")).kind(), platform::ErrorKind::kWrongPassphrase);
  ASSERT_TRUE(file.Unseal(Secret("old words")).ok());
  EXPECT_EQ(testing_support::ReadBytes(path), std::string(v1.begin(), v1.end()))
      << "opening changes nothing";
  std::string site(192, ' ');
  site.replace(0, 8, "new site");
  ASSERT_TRUE(file.WriteRecord(3, site).ok());
  ASSERT_TRUE(file.Close().ok());

  const Bytes v2 = ToBytes(testing_support::ReadBytes(path));
  EXPECT_EQ(Le(v2, 8, 2), 2u);
  EXPECT_EQ(Bytes(v2.begin() + 24, v2.begin() + 40), Bytes(v1.begin() + 24, v1.begin() + 40))
      << "the same salt: the passphrase key carried over";
  const Read read = ReadVersion2(v2, "old words");
  ASSERT_EQ(read.outcome, Outcome::kOpened);
  EXPECT_EQ(read.payload, records + site);
}

// A file made under key settings below what the program gives new files is
// sealed afresh under them at its next write, with the passphrase it was
// opened with; the file opens with that passphrase afterwards.
TEST(SealedReaderTest, AFileBelowTodaysKeySettingsIsRaisedAtItsNextWrite) {
  ASSERT_GE(sodium_init(), 0);
  testing_support::TempDir dir;
  const std::string path = dir.File("WEAK.DAT");
  const std::string records = Records(1);
  const Bytes weak = WriteVersion1(records, "pass phrase", 1, crypto_pwhash_MEMLIMIT_MIN);
  testing_support::WriteBytes(path, std::string(weak.begin(), weak.end()));
  platform::SealPolicy policy = platform::SealPolicy::Quick();
  policy.create = {2, 2 * crypto_pwhash_MEMLIMIT_MIN};

  platform::SealedFile file(policy);
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.Unseal(Secret("pass phrase")).ok());
  ASSERT_TRUE(file.WriteRecord(1, records).ok());
  ASSERT_TRUE(file.Close().ok());

  const Bytes raised = ToBytes(testing_support::ReadBytes(path));
  EXPECT_EQ(Le(raised, 12, 4), 2u);
  EXPECT_EQ(Le(raised, 16, 8), 2 * crypto_pwhash_MEMLIMIT_MIN);
  EXPECT_NE(Bytes(raised.begin() + 24, raised.begin() + 40),
            Bytes(weak.begin() + 24, weak.begin() + 40));
  const Read read = ReadVersion2(raised, "pass phrase");
  ASSERT_EQ(read.outcome, Outcome::kOpened);
  EXPECT_EQ(read.payload, records);
}

}  // namespace
