// Conflict copies beside the data file (sites/conflict_copies.h) are
// offered for merging at start, after another data file is opened and
// after every take-up of a table another program put in place: a question
// window for each copy, and for each one merged a window that counts what
// the merge did. A merged copy is moved to its backup name ("<copy>.old"),
// not deleted, once the merged table is written; a copy the user passes
// over is not asked about again in the same run.
#pragma once

#include "app/program.h"

namespace app {

// Looks for the copies now and offers each.
void OfferConflictCopies(Program& program);

// The same, only when a table was taken up since the last look.
void OfferConflictCopiesAfterTakeUp(Program& program);

}  // namespace app
