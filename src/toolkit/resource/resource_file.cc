/*
 * Looks up forms, menus and status lines by number, and reads the '~' marks in captions. Parse
 * leaves the reading to a Parser made for that one text. The lookups return pointers into the
 * maps, so these last no longer than the ResourceFile itself.
 */
#include "toolkit/resource/resource_file.h"

#include <cctype>

#include "toolkit/resource/resource_parser.h"

namespace tk {

std::string ResourceError::ToString() const {
  if (line <= 0) return file + ": " + fault;
  return file + ", line " + std::to_string(line) + ": " + fault;
}

std::string CaptionText(std::string_view caption) {
  std::string out;
  for (char c : caption) {
    if (c != '~') out.push_back(c);
  }
  return out;
}

// "~s~ave" gives 'S'. A caption without '~', with '~' as its last character or with "~~" at the
// first mark gives 0.
char HotLetter(std::string_view caption) {
  const size_t open = caption.find('~');
  if (open == std::string_view::npos || open + 1 >= caption.size() || caption[open + 1] == '~') {
    return 0;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[open + 1])));
}

const FormSpec* ResourceFile::Form(int number) const {
  auto it = forms_.find(number);
  return it == forms_.end() ? nullptr : &it->second;
}

const MenuSpec* ResourceFile::Menu(int number) const {
  auto it = menus_.find(number);
  return it == menus_.end() ? nullptr : &it->second;
}

const StatusLineSpec* ResourceFile::StatusLine(int number) const {
  auto it = status_lines_.find(number);
  return it == status_lines_.end() ? nullptr : &it->second;
}

std::variant<ResourceFile, ResourceError> ResourceFile::Parse(std::string_view text,
                                                              std::string_view file_name) {
  return Parser(file_name).Run(text);
}

}  // namespace tk
