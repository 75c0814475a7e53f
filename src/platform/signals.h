// Requests to stop (SIGHUP, SIGTERM, SIGQUIT) and terminal resizes (SIGWINCH),
// turned into flags the event loop polls. The handlers only set a flag and are
// installed without SA_RESTART, so a blocking read returns with EINTR and the
// loop gets to look at the flags.
#pragma once

namespace platform {

void InstallTerminationHandlers();
bool TerminationRequested();
// The signal that asked to stop, 0 when none did.
int TerminationSignal();

// For a terminal back-end that does not get resizes from its library.
void InstallResizeHandler();
// True once per resize since the last call.
bool TakeResizeFlag();

}  // namespace platform
