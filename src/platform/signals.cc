#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t termination_signal = 0;
volatile sig_atomic_t resized = 0;

extern "C" void OnTermination(int sig) { termination_signal = sig; }
extern "C" void OnResize(int) { resized = 1; }

void Install(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallTerminationHandlers() {
  for (const int sig : {SIGHUP, SIGTERM, SIGQUIT}) Install(sig, OnTermination);
}

bool TerminationRequested() { return termination_signal != 0; }

int TerminationSignal() { return termination_signal; }

void InstallResizeHandler() { Install(SIGWINCH, OnResize); }

bool TakeResizeFlag() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

}  // namespace platform
