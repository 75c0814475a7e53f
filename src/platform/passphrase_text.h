// How a passphrase becomes the bytes its key is made from, the same on every
// path (the passphrase form, the terminal prompt, --passphrase-fd): the
// characters typed, as UTF-8, in Unicode NFC. The text only ever lives in
// secure memory (secure_memory.h), the normalising included.
#pragma once

#include <span>
#include <string_view>

#include "platform/secure_memory.h"
#include "platform/status.h"

namespace platform {

// The longest passphrase on every path: bytes of UTF-8 after NFC.
inline constexpr size_t kMaxPassphraseBytes = 1024;

struct Passphrase {
  SecureBytes bytes;  // UTF-8 in NFC: what the key is made from
  // What earlier versions made a key of for the same typing, when it
  // differs from `bytes` (empty otherwise): files sealed under it still
  // open. Text that is not UTF-8 has only its bytes as read, here.
  SecureBytes earlier;
  bool valid_utf8 = true;  // false: `bytes` is empty, only `earlier` opens
};

// The NFC form of UTF-8 text. Fails (kSystem, EILSEQ) for text that is not
// UTF-8 and (E2BIG) when the result is longer than kMaxPassphraseBytes.
Status NormalisePassphrase(std::span<const uint8_t> utf8, SecureBytes* nfc);

// A passphrase given as bytes (a line of the terminal or a descriptor):
// its NFC form, and the bytes as read as `earlier` when they differ.
Status PassphraseFromLine(const SecureBytes& line, Passphrase* passphrase);

// A passphrase typed in the passphrase form, one character a cell: its NFC
// form, and as `earlier` the UTF-8 of the CP437 pictures the form used to
// store for those characters, when that differs.
Status PassphraseFromCharacters(std::span<const char32_t> typed, Passphrase* passphrase);

// The passphrase as a new one must be: not empty, UTF-8, and free of control
// characters, which the passphrase form cannot take (kSystem, with the
// reason).
Status CheckNewPassphrase(const Passphrase& passphrase);

}  // namespace platform
