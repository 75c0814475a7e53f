// The sealed data file, byte for byte (all numbers little-endian):
//
//   offset size  field
//        0    8  magic 89 4C 56 53 45 41 4C 1A ("\x89LVSEAL\x1a")
//        8    2  format version, 1
//       10    2  algorithms, 1: Argon2id v1.3 key, XChaCha20-Poly1305 (IETF)
//       12    4  Argon2id opslimit (passes)
//       16    8  Argon2id memlimit in bytes
//       24   16  salt, fresh for every passphrase
//       40   24  nonce, fresh for every write
//       64  n*192 + 16  the records of the plain file, in order, sealed with
//                       the 32-byte key and the 64 header bytes as
//                       associated data; the last 16 bytes are the tag
//
// The key is crypto_pwhash(32 bytes, passphrase, salt, opslimit, memlimit,
// Argon2id v1.3). The header is parsed and checked against a SealPolicy
// before the key is derived, so a file cannot make the program spend more
// time or memory than the policy allows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/secure_memory.h"
#include "platform/status.h"

namespace platform {

inline constexpr std::array<uint8_t, 8> kSealMagic = {0x89, 'L', 'V', 'S', 'E', 'A', 'L', 0x1A};
inline constexpr uint16_t kSealVersion = 1;
inline constexpr uint16_t kSealAlgorithms = 1;
inline constexpr size_t kSealHeaderSize = 64;
inline constexpr size_t kSealTagSize = 16;
inline constexpr size_t kSealSaltSize = 16;
inline constexpr size_t kSealNonceSize = 24;
inline constexpr size_t kSealKeySize = 32;

struct KdfLimits {
  uint32_t opslimit = 0;
  uint64_t memlimit = 0;  // bytes
};

// What the program asks of new files and accepts from existing ones.
struct SealPolicy {
  KdfLimits create;
  uint32_t max_ops = 0;
  uint64_t min_memory = 0;
  uint64_t max_memory = 0;

  // The program's own: libsodium's moderate limits (3 passes, 256 MiB) for
  // new files; files asking for less than 64 MiB or more than 8 passes or
  // 1 GiB are refused.
  static SealPolicy Shipped();
  // libsodium's minimum limits, accepted and used: for tests and the fuzzer
  // only, never reachable from the command line or the settings.
  static SealPolicy Quick();
};

struct SealHeader {
  uint16_t version = kSealVersion;
  KdfLimits kdf;
  std::array<uint8_t, kSealSaltSize> salt{};
  std::array<uint8_t, kSealNonceSize> nonce{};
};

// True when the bytes begin with the magic: the file is sealed (or claims to be).
bool HasSealMagic(std::span<const uint8_t> start);

// The size of a sealed file holding `record_bytes` bytes of records.
uint64_t SealedFileSize(uint64_t record_bytes);

// Checks everything that can be checked without the key, from the file's
// first bytes (at least the header) and its length: the magic, the version,
// the algorithms, the KDF limits against the policy and the length. Failures
// are ErrorKind::kRefused with a message naming `subject`.
Status ParseSealHeader(std::span<const uint8_t> start, uint64_t file_length,
                       const SealPolicy& policy, const std::string& subject, SealHeader* header);
std::array<uint8_t, kSealHeaderSize> EncodeSealHeader(const SealHeader& header);

// A header for a new passphrase: the policy's limits and a fresh salt.
SealHeader NewSealHeader(const SealPolicy& policy);

Status DeriveSealKey(const SecureBytes& passphrase, const SealHeader& header, SecureBytes* key);

// The whole file for these records: the header with a fresh nonce (written
// back into *header), then the sealed records.
Status SealRecords(std::span<const uint8_t> records, const SecureBytes& key, SealHeader* header,
                   std::vector<uint8_t>* image);

// The records of a whole sealed file whose header `header` was parsed from.
// A wrong key and a changed byte both fail with kWrongPassphrase; *records
// is then empty.
Status UnsealRecords(std::span<const uint8_t> file, const SealHeader& header,
                     const SecureBytes& key, const std::string& subject, SecureBytes* records);

}  // namespace platform
