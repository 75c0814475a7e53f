// Passphrases from outside the full-screen program: a line of a descriptor
// (--passphrase-fd, for scripts and tests) and a prompt on the terminal with
// echo off (the file commands). Either goes straight into secure memory; no
// passphrase is ever echoed, logged or kept in an ordinary string.
#pragma once

#include <string>

#include "platform/secure_memory.h"
#include "platform/status.h"

namespace platform {

// The longest passphrase, in bytes.
inline constexpr size_t kMaxPassphraseBytes = 256;

// The next line of `fd` (up to LF or the end; a CR before the LF and
// trailing spaces are dropped). Reads one byte at a time, so that a second
// line stays in the descriptor for the next call.
Status ReadPassphraseLine(int fd, SecureBytes* passphrase);

// Asks on the controlling terminal (/dev/tty) with echo off and gives the
// line as ReadPassphraseLine does. Fails when there is no terminal.
Status PromptPassphrase(const std::string& prompt, SecureBytes* passphrase);

}  // namespace platform
