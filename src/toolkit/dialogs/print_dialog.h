// The print dialog: edits the print settings record of a single-record
// printout in a form (the port LPT1 to LPT3, an output file name, what to do
// with an existing file, the number of copies) and tells whether the user
// confirmed it.
//
// What the form shows for values the record cannot mean: a port outside 1..3
// shows as LPT1, NUL bytes in the name as spaces. On OK every field is
// stored back: the name space-filled, append 1 for "Append to file" and 0
// for "Replace file", copies as the number in its field, which takes digits
// only. OK on an empty copies field or on more than 255 does not close the
// dialog: a note on the status row says why (the field then shows 255 for a
// number too large), and the next OK takes what it shows. A typed 0 is kept:
// the printout then writes no copy. On Cancel the record is left as it was,
// byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/toolkit.h"

namespace tk {

// The record as the program keeps it, byte for byte.
struct PrintSettings {
  uint8_t port;        // 1..3: LPT1: to LPT3:
  char file_name[60];  // space-filled; all spaces: print on the port
  uint8_t append;      // 1: append to an existing file; otherwise replace it
  uint8_t copies;
};
static_assert(sizeof(PrintSettings) == 63);
static_assert(offsetof(PrintSettings, file_name) == 1);
static_assert(offsetof(PrintSettings, append) == 61);
static_assert(offsetof(PrintSettings, copies) == 62);

// Runs the dialog centred; true when the user chose OK (the record then holds
// the dialog's values), false on Cancel or Esc. Throws SessionEnded when the
// session ends under it; the dialog is closed either way.
bool RunPrintDialog(Toolkit& toolkit, PrintSettings& settings);

}  // namespace tk
