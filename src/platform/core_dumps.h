// While secrets are in memory (an open sealed data file, a passphrase) the
// process must not be dumped to disk: no core file, and no other process of
// the same user may attach to read it.
#pragma once

namespace platform {

// Core size limit 0 and the process marked not dumpable, for the rest of the
// run. Best effort: a system that refuses either still runs the program.
void KeepSecretsOutOfCoreDumps();

}  // namespace platform
