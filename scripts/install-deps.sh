#!/usr/bin/env bash
# Installs the Debian packages Linkvault needs, when missing:
#   scripts/install-deps.sh          what building the program needs (run.sh)
#   scripts/install-deps.sh --tests  that, and what the tests, benchmarks and
#                                    fuzzing need besides (test.sh)
set -euo pipefail

# Building and running the program: a compiler, CMake, Ninja, ncursesw,
# libsodium (encrypted data files), utf8proc (Unicode text), zxcvbn
# (password strength), Nettle (SHA-1 for the breached-password check) and
# nlohmann-json (the command line's --json; header-only, no runtime package).
program_packages=(cmake ninja-build g++ pkg-config libncurses-dev libsodium-dev
                  libutf8proc-dev libzxcvbn-dev nettle-dev nlohmann-json3-dev)

# The test suite on top: GoogleTest and Google Benchmark, the terminal and
# tools the end-to-end tests drive (tmux, the C.UTF-8 locale, groff for the
# manual page, lintian for the Debian package, strace for the faults injected
# from outside, clang-tidy and clang-format for the lint tests, git for the merge driver's
# test), and clang with libFuzzer for scripts/fuzz.sh.
test_packages=(libgtest-dev libbenchmark-dev tmux locales groff-base lintian
               strace clang-tidy clang-format clang libclang-rt-14-dev git)

packages=("${program_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
