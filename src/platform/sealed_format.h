// The sealed data file, byte for byte (all numbers little-endian):
//
//   offset size  field
//        0    8  magic 89 4C 56 53 45 41 4C 1A ("\x89LVSEAL\x1a")
//        8    2  format version, 2 (1 is still read)
//       10    2  algorithms, 1: Argon2id v1.3 key, XChaCha20-Poly1305 (IETF)
//       12    4  Argon2id opslimit (passes)
//       16    8  Argon2id memlimit in bytes
//       24   16  salt, fresh for every passphrase
//       40   24  nonce, fresh for every write
//       64   32  key check (version 2 only): BLAKE2b-256 of bytes 0..63,
//                keyed with the check subkey
//       96  m + 16  the payload (the records of the plain file, in order),
//                   sealed with the payload subkey and the 96 header bytes
//                   as associated data; the last 16 bytes are the tag
//
// The passphrase key is crypto_pwhash(32 bytes, passphrase, salt, opslimit,
// memlimit, Argon2id v1.3). Version 2 derives two subkeys from it with
// crypto_kdf_derive_from_key (context "LVSEALv2"): 1 the check key, 2 the
// payload key. Version 1 has no check and seals its payload (at offset 64)
// with the passphrase key itself. The header is parsed and checked against
// a SealPolicy before the key is derived, so a file cannot make the program
// spend more time or memory than the policy allows.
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
inline constexpr uint16_t kSealVersion = 2;  // what every write makes
inline constexpr uint16_t kSealAlgorithms = 1;
inline constexpr size_t kSealHeaderSize = 96;  // version 2
inline constexpr size_t kSealHeaderSizeV1 = 64;
inline constexpr size_t kSealCheckSize = 32;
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
  std::array<uint8_t, kSealCheckSize> check{};  // version 2

  size_t size() const { return version == 1 ? kSealHeaderSizeV1 : kSealHeaderSize; }
};

// Whether the limits are below what the policy gives new files: such a
// file is sealed afresh under the policy's limits at its next write.
bool BelowPolicy(const KdfLimits& kdf, const SealPolicy& policy);

// True when the bytes begin with the magic: the file is sealed (or claims to be).
bool HasSealMagic(std::span<const uint8_t> start);

// The size of a sealed file (of the version written) holding `record_bytes`
// bytes of records.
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

// The whole file for these records, always of the current version: the
// header with a fresh nonce and its key check (written back into *header),
// then the sealed records. `key` is the passphrase key.
Status SealRecords(std::span<const uint8_t> records, const SecureBytes& key, SealHeader* header,
                   std::vector<uint8_t>* image);

// The records of a whole sealed file whose header `header` was parsed from,
// under the passphrase key. A version 2 file whose key check differs fails
// with kWrongPassphrase, one whose check holds but whose payload does not
// open with kRefused (the file is damaged). Version 1 cannot tell the two
// apart and fails with kWrongPassphrase. *records is empty on failure.
Status UnsealRecords(std::span<const uint8_t> file, const SealHeader& header,
                     const SecureBytes& key, const std::string& subject, SecureBytes* records);

}  // namespace platform
