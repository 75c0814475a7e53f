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
// The payload is a table of DOS records or a long-field table; the longest
// long-field table the layout allows is about 514 MiB.
constexpr uint64_t kMaxPayloadBytes = uint64_t{1} << 30;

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

// A memory size in the largest unit that gives it exactly.
std::string MemoryText(uint64_t bytes) {
  constexpr uint64_t kKiB = 1024;
  if (bytes != 0 && bytes % (1024 * kMiB) == 0)
    return std::to_string(bytes / (1024 * kMiB)) + " GiB";
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes != 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

constexpr char kSubkeyContext[crypto_kdf_CONTEXTBYTES + 1] = "LVSEALv2";
constexpr uint64_t kCheckSubkey = 1;
constexpr uint64_t kPayloadSubkey = 2;

// One of version 2's subkeys of the passphrase key.
bool Subkey(const SecureBytes& key, uint64_t id, SecureBytes* subkey) {
  static_assert(kSealKeySize == crypto_kdf_KEYBYTES);
  return key.size() == kSealKeySize && subkey->Resize(kSealKeySize) &&
         crypto_kdf_derive_from_key(subkey->data(), kSealKeySize, id, kSubkeyContext, key.data()) ==
             0;
}

// Version 2's key check over the header bytes before it.
bool KeyCheck(const uint8_t* header, const SecureBytes& key,
              std::array<uint8_t, kSealCheckSize>* check) {
  SecureBytes check_key;
  return Subkey(key, kCheckSubkey, &check_key) &&
         crypto_generichash(check->data(), check->size(), header, kSealHeaderSizeV1,
                            check_key.data(), check_key.size()) == 0;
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

bool BelowPolicy(const KdfLimits& kdf, const SealPolicy& policy) {
  return kdf.opslimit < policy.create.opslimit || kdf.memlimit < policy.create.memlimit;
}

uint64_t SealedFileSize(uint64_t record_bytes) {
  return kSealHeaderSize + record_bytes + kSealTagSize;
}

Status ParseSealHeader(std::span<const uint8_t> start, uint64_t file_length,
                       const SealPolicy& policy, const std::string& subject, SealHeader* header) {
  if (!HasSealMagic(start)) return Refused(subject, "is not an encrypted data file");
  if (start.size() < kSealMagic.size() + 2) {
    return Refused(subject, "the encrypted data file is cut short");
  }
  const uint8_t* p = start.data();
  SealHeader h;
  h.version = Get16(p + 8);
  if (h.version > kSealVersion) {
    return Refused(subject, "made by a newer version of Linkvault (encrypted format " +
                                std::to_string(h.version) + ")");
  }
  if (start.size() < h.size() || file_length < h.size() + kSealTagSize) {
    return Refused(subject, "the encrypted data file is cut short");
  }
  if (h.version < 1 || Get16(p + 10) != kSealAlgorithms) {
    return Refused(subject, "the encrypted data file's header is damaged");
  }
  h.kdf.opslimit = Get32(p + 12);
  h.kdf.memlimit = Get64(p + 16);
  // A header could ask for any amount of work; it is refused rather than
  // obeyed, since the program would otherwise hang or run out of memory
  // before the tag could show that the header was forged.
  if (h.kdf.opslimit < crypto_pwhash_argon2id_OPSLIMIT_MIN || h.kdf.opslimit > policy.max_ops ||
      h.kdf.memlimit < policy.min_memory || h.kdf.memlimit > policy.max_memory) {
    return Refused(
        subject, "the encrypted data file asks for key settings out of range (" +
                     std::to_string(h.kdf.opslimit) + " passes, " + MemoryText(h.kdf.memlimit) +
                     "; at most " + std::to_string(policy.max_ops) + " passes and " +
                     MemoryText(policy.min_memory) + " to " + MemoryText(policy.max_memory) + ")");
  }
  // Which table the payload holds shows only once it is decrypted: the
  // layout's own checks come then.
  const uint64_t payload_bytes = file_length - h.size() - kSealTagSize;
  if (payload_bytes > kMaxPayloadBytes) return Refused(subject, "holds more than 32,767 sites");
  std::memcpy(h.salt.data(), p + 24, kSealSaltSize);
  std::memcpy(h.nonce.data(), p + 40, kSealNonceSize);
  if (h.version >= 2) std::memcpy(h.check.data(), p + 64, kSealCheckSize);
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
  if (header.version >= 2) std::memcpy(out.data() + 64, header.check.data(), kSealCheckSize);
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
  // A version 1 file becomes version 2 here, under the same passphrase key.
  header->version = kSealVersion;
  randombytes_buf(header->nonce.data(), header->nonce.size());
  auto head = EncodeSealHeader(*header);
  SecureBytes payload_key;
  if (!KeyCheck(head.data(), key, &header->check) || !Subkey(key, kPayloadSubkey, &payload_key)) {
    return Status::Failure(ErrorKind::kSystem, ENOMEM, "No memory for the key");
  }
  head = EncodeSealHeader(*header);
  image->assign(SealedFileSize(records.size()), 0);
  std::copy(head.begin(), head.end(), image->begin());
  unsigned long long sealed_length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      image->data() + kSealHeaderSize, &sealed_length, records.data(), records.size(), head.data(),
      head.size(), nullptr, header->nonce.data(), payload_key.data());
  return Status();
}

Status UnsealRecords(std::span<const uint8_t> file, const SealHeader& header,
                     const SecureBytes& key, const std::string& subject, SecureBytes* records) {
  records->Wipe();
  const size_t header_size = header.size();
  const size_t record_bytes = file.size() - header_size - kSealTagSize;
  // One extra byte keeps the allocation non-empty for a table of no sites.
  SecureBytes plain(record_bytes + 1);
  if (plain.size() != record_bytes + 1) {
    return Status::Failure(ErrorKind::kSystem, ENOMEM,
                           FileNameForDisplay(subject) + ": no memory for the sites");
  }
  auto wrong = [&] {
    return Status::Failure(ErrorKind::kWrongPassphrase, EACCES,
                           FileNameForDisplay(subject) +
                               (header.version == 1 ? ": wrong passphrase (or the file was changed)"
                                                    : ": wrong passphrase"));
  };
  if (key.size() != kSealKeySize) return wrong();
  // Version 2 checks the key before it decrypts: a check that holds means
  // the passphrase is right, so a payload that does not open was changed.
  SecureBytes payload_key;
  const SecureBytes* open_key = &key;
  if (header.version >= 2) {
    std::array<uint8_t, kSealCheckSize> check{};
    if (!KeyCheck(file.data(), key, &check) || !Subkey(key, kPayloadSubkey, &payload_key)) {
      return Status::Failure(ErrorKind::kSystem, ENOMEM, "No memory for the key");
    }
    if (crypto_verify_32(check.data(), file.data() + kSealHeaderSizeV1) != 0) return wrong();
    open_key = &payload_key;
  }
  // The header as it lies in the file is the associated data: any changed
  // byte of it fails the tag.
  unsigned long long plain_length = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          plain.data(), &plain_length, nullptr, file.data() + header_size,
          file.size() - header_size, file.data(), header_size, header.nonce.data(),
          open_key->data()) != 0) {
    if (header.version == 1) return wrong();
    return Status::Failure(
        ErrorKind::kRefused, EBADMSG,
        FileNameForDisplay(subject) + ": the file is damaged (its sites do not match their seal)");
  }
  plain.Resize(record_bytes);
  *records = std::move(plain);
  return Status();
}

}  // namespace platform
