// The command line for scripts as a launcher runs it: the whole program
// started as a process on the data file, from its spawn to its exit, for
// --show (a site by name) and --find (a word in one site in a hundred), on a
// DOS file and the same sites in the long-field layout. The floor is a
// process that does nothing (/bin/true) started the same way; the target is
// an answer within 10 ms of the spawn.
#pragma once

namespace bench {

void RegisterCommandLineBenchmarks();

}  // namespace bench
