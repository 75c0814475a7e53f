// What every fuzz target uses to report a broken promise: the message goes
// to stderr and the process aborts, which libFuzzer records as a crash with
// the input that caused it. Checks stay on in every build type (NDEBUG does
// not switch them off, unlike assert).
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
