// The resource file: forms, menus and status lines in a line-oriented text
// format, read into the FormSpec, MenuSpec and StatusLineSpec structs of
// resource.h. The whole file is checked when it is read, so a mistake in it
// is reported once, with its line, instead of turning up as a broken window
// later.
//
// Format. One statement a line; '#' starts a comment (outside quotes); blank
// lines are ignored. Texts are written in double quotes, with \" \\ and \xHH
// (a CP437 byte) as escapes; a bare word serves for a text without spaces.
// Numbers are decimal, colours two hex digits (a PC attribute byte).
//
//   form NUMBER NAME                     a form; NAME is a word (getsitedata)
//     size ROWS COLS                     outer size, frame included (required)
//     title "Text"
//     help TOPIC                         the form's help topic
//     buffer BYTES                       size of the data buffer (required
//                                        when the form has fields or choices)
//     colours text=70 frame=70 title=70 field=1F focus=1E button=20 hot=2E
//     static row=R col=C text="Caption:"
//     field  id=N row=R col=C [width=W] offset=O length=L help=T [password]
//     choice id=N row=R col=C width=W offset=O options="~A~|~B~" help=T
//     list   id=N row=R col=C width=W height=H help=T
//     button [id=N] row=R col=C [width=W] text="~S~ave" command=K help=T
//   end
//   menu NUMBER NAME
//     title "Text"
//     colours text=70 hot=74 bar=1F barhot=1E frame=70 title=70
//     item "~A~dd site" command=K help=T
//   end
//   status NUMBER NAME
//     colours text=70 hot=74
//     item "~F1~ Help" key=F1 command=K  (keys F1..F12, Alt-A..Alt-Z)
//   end
//
// Rows and columns of controls count from 1 inside the frame, so a form of
// R x C outer cells has R - 2 rows and C - 2 columns for its controls. Every
// control must lie inside that area and no two controls may share a cell.
// After reading, each control's width and height are its real extent:
//   - static text: as wide as its caption;
//   - button: "width", else its caption plus one column each side;
//   - text field: "width", else "length" (a narrower field scrolls);
//   - choice: one option a line, so as high as it has options.
// A field edits bytes [offset, offset + length) of the form's data buffer,
// a choice the one byte at offset; these areas lie inside the declared buffer
// and do not overlap.
//
// Hot letters: in captions of buttons, choice options and menu items, '~'
// pairs enclose the one letter that is highlighted and chosen by its key;
// within a form (buttons and options together) and within a menu each letter
// is used once. Status items enclose their key part ("~Alt-X~ Exit").
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "toolkit/resource/resource.h"

namespace tk {

// A fault in a resource or help file. line counts from 1; 0 means the fault
// concerns the file as a whole (it cannot be opened, it holds nothing).
struct ResourceError {
  std::string file;
  int line = 0;
  std::string fault;
  // "FILE, line N: fault", or "FILE: fault" without a line.
  std::string ToString() const;
};

// The caption as shown: '~' marks removed.
std::string CaptionText(std::string_view caption);
// The upper-cased first character enclosed in '~', or 0 when there is none.
char HotLetter(std::string_view caption);

class ResourceFile {
 public:
  // Reads the whole text; file_name only names the file in faults.
  static std::variant<ResourceFile, ResourceError> Parse(std::string_view text,
                                                         std::string_view file_name);

  // The resource of that number, or nullptr when the file has none.
  const FormSpec* Form(int number) const;
  const MenuSpec* Menu(int number) const;
  const StatusLineSpec* StatusLine(int number) const;

  const std::map<int, FormSpec>& forms() const { return forms_; }
  const std::map<int, MenuSpec>& menus() const { return menus_; }
  const std::map<int, StatusLineSpec>& status_lines() const { return status_lines_; }

 private:
  class Parser;

  std::map<int, FormSpec> forms_;
  std::map<int, MenuSpec> menus_;
  std::map<int, StatusLineSpec> status_lines_;
};

}  // namespace tk
