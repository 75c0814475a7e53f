// Memory for secrets (passphrases, keys, the open table of a sealed data
// file): allocated apart from the ordinary heap with guard pages, locked
// against swapping where the system allows it, and wiped when freed or
// resized. Move-only, so a secret is never copied by accident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Sets up the cryptography library once; false when it cannot start (the
// system has no source of randomness). Safe to call any number of times.
bool CryptoReady();

class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(size_t size);
  ~SecureBytes();
  SecureBytes(SecureBytes&& other) noexcept;
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;

  // Keeps the first min(size, new size) bytes; bytes given up are wiped.
  // New bytes are zero. Within the allocation the bytes stay in place;
  // beyond it they move and the old memory is wiped. False when no memory
  // could be had (unchanged then).
  bool Resize(size_t size);
  // Wipes and frees; size() is 0 afterwards.
  void Wipe();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  std::span<uint8_t> span() { return {data_, size_}; }
  std::span<const uint8_t> span() const { return {data_, size_}; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;  // the allocation's size
};

// A copy in secure memory of its own; empty when no memory could be had.
SecureBytes CopySecret(const SecureBytes& bytes);

// Overwrites the bytes with zeros in a way the compiler keeps: for copies of
// secrets in ordinary memory (the stack, a buffer about to be freed).
void WipeMemory(void* bytes, size_t size);

// Overwrites a large stretch of the stack below the caller, where the frames
// of calls that have returned may still hold copies of sites.
void WipeStackBelow();

// The whole of the string's memory wiped (its capacity, not only its size)
// and the string left empty: for text that may hold a site's password.
void WipeString(std::string& text);

// Equal contents, compared in time that does not depend on where they differ.
bool SameSecret(const SecureBytes& a, const SecureBytes& b);

}  // namespace platform
