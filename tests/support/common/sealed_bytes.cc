#include "support/common/sealed_bytes.h"

#include <cstring>
#include <span>
#include <vector>

#include "platform/sealed_file.h"
#include "platform/sealed_format.h"

namespace testing_support {

namespace {

platform::SecureBytes Secret(const std::string& text) {
  platform::SecureBytes bytes(text.size());
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string SealedBytes(const std::string& records, const std::string& passphrase) {
  std::vector<uint8_t> image;
  if (!platform::SealNewFile(Bytes(records), Secret(passphrase), platform::SealPolicy::Quick(),
                             &image)
           .ok()) {
    return {};
  }
  return std::string(image.begin(), image.end());
}

std::string ResealedBytes(const std::string& file, const std::string& records,
                          const std::string& passphrase) {
  platform::SealHeader header;
  platform::SecureBytes key;
  if (!UnsealedBytes(file, passphrase) ||
      !platform::ParseSealHeader(Bytes(file), file.size(), platform::SealPolicy::Quick(), "test",
                                 &header)
           .ok() ||
      !platform::DeriveSealKey(Secret(passphrase), header, &key).ok()) {
    return {};
  }
  std::vector<uint8_t> image;
  if (!platform::SealRecords(Bytes(records), key, &header, &image).ok()) return {};
  return std::string(image.begin(), image.end());
}

std::optional<std::string> UnsealedBytes(const std::string& file, const std::string& passphrase) {
  platform::SealHeader header;
  if (!platform::ParseSealHeader(Bytes(file), file.size(), platform::SealPolicy::Quick(), "test",
                                 &header)
           .ok()) {
    return std::nullopt;
  }
  platform::SecureBytes key;
  if (!platform::DeriveSealKey(Secret(passphrase), header, &key).ok()) return std::nullopt;
  platform::SecureBytes records;
  if (!platform::UnsealRecords(Bytes(file), header, key, "test", &records).ok()) {
    return std::nullopt;
  }
  return std::string(records.view());
}

bool LooksSealed(const std::string& file) { return platform::HasSealMagic(Bytes(file)); }

}  // namespace testing_support
