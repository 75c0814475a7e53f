// Encrypted data files: opening one (the key derivation included, with the
// program's own key settings) and the cost of one change on a table of
// encrypted sites against the same change on the plain table.
#pragma once

namespace bench {

void RegisterSealedBenchmarks();

}  // namespace bench
