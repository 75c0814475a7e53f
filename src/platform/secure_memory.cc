#include "platform/secure_memory.h"

#include <sodium.h>

#include <cstring>
#include <utility>

namespace platform {

bool CryptoReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

SecureBytes::SecureBytes(size_t size) { Resize(size); }

SecureBytes::~SecureBytes() { Wipe(); }

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    Wipe();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool SecureBytes::Resize(size_t size) {
  if (size == size_) return true;
  if (size == 0) {
    Wipe();
    return true;
  }
  if (size <= capacity_) {
    // Shrinking, or growing back within the allocation, stays in place: a
    // whole table is not copied to drop the spare byte it was written with.
    if (size < size_) sodium_memzero(data_ + size, size_ - size);
    size_ = size;
    return true;
  }
  if (!CryptoReady()) return false;
  // sodium_malloc locks the pages and frees them wiped; growing in place
  // is not offered, so the bytes move to a new allocation.
  auto* fresh = static_cast<uint8_t*>(sodium_malloc(size));
  if (fresh == nullptr) return false;
  sodium_memzero(fresh, size);
  if (data_ != nullptr) std::memcpy(fresh, data_, size < size_ ? size : size_);
  Wipe();
  data_ = fresh;
  size_ = size;
  capacity_ = size;
  return true;
}

void SecureBytes::Wipe() {
  if (data_ != nullptr) sodium_free(data_);  // wipes before it frees
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void WipeMemory(void* bytes, size_t size) {
  if (size > 0) sodium_memzero(bytes, size);
}

[[gnu::noinline]] void WipeStackBelow() {
  // Deeper than any call chain of the program goes; far less than the
  // stack's limit.
  constexpr size_t kDepth = 512 * 1024;
  char stretch[kDepth];
  sodium_memzero(stretch, sizeof stretch);
}

void WipeString(std::string& text) {
  text.resize(text.capacity());
  WipeMemory(text.data(), text.size());
  text.clear();
}

bool SameSecret(const SecureBytes& a, const SecureBytes& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SecureBytes CopySecret(const SecureBytes& bytes) {
  SecureBytes copy(bytes.size());
  if (!bytes.empty() && copy.size() == bytes.size()) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
  }
  return copy;
}

}  // namespace platform
