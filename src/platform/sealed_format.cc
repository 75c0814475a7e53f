#include "platform/sealed_format.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/record_file.h"

namespace platform {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// A table holds at most 32,767 records; a longer file is refused before it
// is read into memory.
constexpr uint64_t kMaxRecordBytes = 32767 * kRecordSize;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void Put(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

Status Refused(const std::string& subject, const std::string& why) {
  return Status::Failure(ErrorKind::kRefused, EINVAL, FileNameForDisplay(subject) + ": " + why);
}

}  // namespace

SealPolicy SealPolicy::Shipped() {
  SealPolicy p;
  p.create = {static_cast<uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_MODERATE),
              static_cast<uint64_t>(crypto_pwhash_argon2id_MEMLIMIT_MODERATE)};
  p.max_ops = 8;
  p.min_memory = 64 * kMiB;
  p.max_memory = 1024 * kMiB;
  return p;
}

SealPolicy SealPolicy::Quick() {
  SealPolicy p = Shipped();
  p.create = {static_cast<uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_MIN),
              static_cast<uint64_t>(crypto_pwhash_argon2id_MEMLIMIT_MIN)};
  p.min_memory = crypto_pwhash_argon2id_MEMLIMIT_MIN;
  return p;
}

bool HasSealMagic(std::span<const uint8_t> start) {
  return start.size() >= kSealMagic.size() &&
         std::equal(kSealMagic.begin(), kSealMagic.end(), start.begin());
}

uint64_t SealedFileSize(uint64_t record_bytes) {
  return kSealHeaderSize + record_bytes + kSealTagSize;
}

Status ParseSealHeader(std::span<const uint8_t> start, uint64_t file_length,
                       const SealPolicy& policy, const std::string& subject, SealHeader* header) {
  if (!HasSealMagic(start)) return Refused(subject, "is not an encrypted data file");
  if (start.size() < kSealHeaderSize || file_length < kSealHeaderSize + kSealTagSize) {
    return Refused(subject, "the encrypted data file is cut short");
  }
  const uint8_t* p = start.data();
  SealHeader h;
  h.version = Get16(p + 8);
  if (h.version > kSealVersion) {
    return Refused(subject, "made by a newer version of Linkvault (encrypted format " +
                                std::to_string(h.version) + ")");
  }
  if (h.version != kSealVersion || Get16(p + 10) != kSealAlgorithms) {
    return Refused(subject, "the encrypted data file's header is damaged");
  }
  h.kdf.opslimit = Get32(p + 12);
  h.kdf.memlimit = Get64(p + 16);
  // A header could ask for any amount of work; it is refused rather than
  // obeyed, since the program would otherwise hang or run out of memory
  // before the tag could show that the header was forged.
  if (h.kdf.opslimit < crypto_pwhash_argon2id_OPSLIMIT_MIN || h.kdf.opslimit > policy.max_ops ||
      h.kdf.memlimit < policy.min_memory || h.kdf.memlimit > policy.max_memory) {
    return Refused(subject, "the encrypted data file asks for key settings out of range (" +
                                std::to_string(h.kdf.opslimit) + " passes, " +
                                std::to_string(h.kdf.memlimit / 1024) + " KiB)");
  }
  const uint64_t record_bytes = file_length - kSealHeaderSize - kSealTagSize;
  if (record_bytes % kRecordSize != 0) {
    return Refused(subject, "the encrypted data file is damaged (its length is wrong)");
  }
  if (record_bytes > kMaxRecordBytes) return Refused(subject, "holds more than 32,767 sites");
  std::memcpy(h.salt.data(), p + 24, kSealSaltSize);
  std::memcpy(h.nonce.data(), p + 40, kSealNonceSize);
  *header = h;
  return Status();
}

std::array<uint8_t, kSealHeaderSize> EncodeSealHeader(const SealHeader& header) {
  std::array<uint8_t, kSealHeaderSize> out{};
  std::copy(kSealMagic.begin(), kSealMagic.end(), out.begin());
  Put(out.data() + 8, header.version, 2);
  Put(out.data() + 10, kSealAlgorithms, 2);
  Put(out.data() + 12, header.kdf.opslimit, 4);
  Put(out.data() + 16, header.kdf.memlimit, 8);
  std::memcpy(out.data() + 24, header.salt.data(), kSealSaltSize);
  std::memcpy(out.data() + 40, header.nonce.data(), kSealNonceSize);
  return out;
}

SealHeader NewSealHeader(const SealPolicy& policy) {
  SealHeader h;
  h.kdf = policy.create;
  if (CryptoReady()) randombytes_buf(h.salt.data(), h.salt.size());
  return h;
}

Status DeriveSealKey(const SecureBytes& passphrase, const SealHeader& header, SecureBytes* key) {
  if (!CryptoReady() || !key->Resize(kSealKeySize)) {
    return Status::Failure(ErrorKind::kSystem, ENOMEM, "No memory for the key");
  }
  if (crypto_pwhash(key->data(), kSealKeySize, reinterpret_cast<const char*>(passphrase.data()),
                    passphrase.size(), header.salt.data(), header.kdf.opslimit,
                    static_cast<size_t>(header.kdf.memlimit), crypto_pwhash_ALG_ARGON2ID13) != 0) {
    key->Wipe();
    return Status::Failure(ErrorKind::kSystem, ENOMEM,
                           "Not enough memory to derive the key (" +
                               std::to_string(header.kdf.memlimit / (1024 * 1024)) + " MiB)");
  }
  return Status();
}

Status SealRecords(std::span<const uint8_t> records, const SecureBytes& key, SealHeader* header,
                   std::vector<uint8_t>* image) {
  if (!CryptoReady() || key.size() != kSealKeySize) {
    return Status::Failure(ErrorKind::kSystem, EINVAL, "The data file's key is not available");
  }
  randombytes_buf(header->nonce.data(), header->nonce.size());
  const auto head = EncodeSealHeader(*header);
  image->assign(SealedFileSize(records.size()), 0);
  std::copy(head.begin(), head.end(), image->begin());
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      image->data() + kSealHeaderSize, &sealed_length, records.data(), records.size(), head.data(),
      head.size(), nullptr, header->nonce.data(), key.data());
  return Status();
}

Status UnsealRecords(std::span<const uint8_t> file, const SealHeader& header,
                     const SecureBytes& key, const std::string& subject, SecureBytes* records) {
  records->Wipe();
  const size_t record_bytes = file.size() - kSealHeaderSize - kSealTagSize;
  // One extra byte keeps the allocation non-empty for a table of no sites.
  SecureBytes plain(record_bytes + 1);
  if (plain.size() != record_bytes + 1) {
    return Status::Failure(ErrorKind::kSystem, ENOMEM,
                           FileNameForDisplay(subject) + ": no memory for the sites");
  }
  // The header as it lies in the file is the associated data: any changed
  // byte of it fails the tag.
  unsigned long long plain_length = 0;
  if (key.size() != kSealKeySize ||
      crypto_aead_xchacha20poly1305_ietf_decrypt(
          plain.data(), &plain_length, nullptr, file.data() + kSealHeaderSize,
          file.size() - kSealHeaderSize, file.data(), kSealHeaderSize, header.nonce.data(),
          key.data()) != 0) {
    return Status::Failure(
        ErrorKind::kWrongPassphrase, EACCES,
        FileNameForDisplay(subject) + ": wrong passphrase (or the file was changed)");
  }
  plain.Resize(record_bytes);
  *records = std::move(plain);
  return Status();
}

}  // namespace platform
