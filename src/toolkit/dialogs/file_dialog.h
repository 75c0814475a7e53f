// The file-open dialog: a form with a Name field, the folder being shown, a
// list of its sub-folders and of the files that match the mask, and Open /
// Cancel buttons. It starts in the current folder with the mask in the
// Name field.
//
// - Moving the list's bar puts the entry's name in the Name field (a folder
//   as "name/"), so Open acts on what the bar is on.
// - Enter, Space or a double click on a list entry: a folder is entered
//   ("../" goes up); a file is the answer.
// - Open, or Enter in the Name field, acts on the typed name: a name with
//   '*' or '?' becomes the new mask (a folder part before it is entered
//   first); a folder's name enters it; any other name is the answer, whether
//   or not such a file exists yet.
// - Esc or Cancel: the answer is "".
//
// Names on the screen are CP437 with '/' between folders; the folders and
// files listed are the system's own, in whatever bytes their names are
// spelled (a character CP437 lacks shows as '?'), and choosing one (from the
// list, or Open on the name the bar put in the Name field) answers with its
// real name. A name typed into the field is taken from CP437 to UTF-8. A
// relative name is taken inside the folder shown. The answer is the system's
// spelling of the path: relative to the process's current folder when the
// file lies inside it ("SITES.DAT", "old/SITES.DAT"), absolute otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace tk {

// Forms always have a single-line frame, so there is no frame style here.
struct FileDialogSettings {
  int rows = 16;  // outer size, frame included
  int cols = 52;
  uint8_t text_attr = 0x30;    // black on cyan
  uint8_t folder_attr = 0x3F;  // the folder line
  uint8_t frame_attr = 0x3F;
  uint8_t title_attr = 0x1E;
  uint8_t field_attr = 0x1F;  // the Name field and the list
  uint8_t focus_attr = 0x70;  // the focused control
  uint8_t button_attr = 0x20;
  uint8_t hot_attr = 0x2E;  // hot letters of the buttons
};

// Runs the dialog until the user chooses a file (its name) or cancels ("").
// Throws SessionEnded when the session ends under it; the dialog is closed
// either way.
std::string RunFileOpenDialog(Toolkit& toolkit, std::string_view title, std::string_view mask,
                              const FileDialogSettings& settings);

}  // namespace tk
