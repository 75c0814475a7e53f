// Encrypted data files as bytes, for tests: made and opened with libsodium's
// least key settings (SealPolicy::Quick), as the program under test is run.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

inline constexpr char kTestPassphrase[] = "correct horse";

// The sealed file holding these records.
std::string SealedBytes(const std::string& records,
                        const std::string& passphrase = kTestPassphrase);
// Another version of the sealed file `file`: these records sealed under its
// salt and key settings (a fresh nonce), as the program's next write of that
// file makes it; empty when the passphrase does not open `file`.
std::string ResealedBytes(const std::string& file, const std::string& records,
                          const std::string& passphrase = kTestPassphrase);
// The records of a sealed file; nullopt when the bytes are no sealed file
// this passphrase opens.
std::optional<std::string> UnsealedBytes(const std::string& file,
                                         const std::string& passphrase = kTestPassphrase);
bool LooksSealed(const std::string& file);

}  // namespace testing_support
