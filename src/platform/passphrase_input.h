// Passphrases from outside the full-screen program: a line of a descriptor
// (--passphrase-fd, for scripts and tests) and a prompt on the terminal with
// echo off (the file commands). Either goes straight into secure memory; no
// passphrase is ever echoed, logged or kept in an ordinary string.
#pragma once

#include <string>

#include "platform/passphrase_text.h"
#include "platform/secure_memory.h"
#include "platform/status.h"

namespace platform {

// Whether `fd` is open for reading, asked before the program opens any file
// of its own (so that a closed descriptor cannot turn out to be the data
// file). Fails with the reason for the user.
Status CheckPassphraseDescriptor(int fd);

// The next line of `fd` (up to LF or the end; a CR before the LF and
// trailing spaces are dropped), at most kMaxPassphraseBytes bytes; a NUL
// byte or a longer line is refused with the reason. Reads one byte at a
// time, so that a second line stays in the descriptor for the next call.
// On a terminal, echo is off while it reads.
Status ReadPassphraseLine(int fd, SecureBytes* passphrase);

// Asks on the controlling terminal (/dev/tty) with echo off and gives the
// line as ReadPassphraseLine does. Fails when there is no terminal.
Status PromptPassphrase(const std::string& prompt, SecureBytes* passphrase);

// Asks a yes-or-no question on the controlling terminal (echo on); *yes
// when the answer starts with y or Y. Fails when there is no terminal.
Status AskOnTerminal(const std::string& question, bool* yes);

}  // namespace platform
