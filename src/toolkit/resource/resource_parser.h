// The reader behind ResourceFile::Parse: one statement a line, kept in a
// block (form, menu or status line) until its 'end', which checks the
// block whole. Its parts: resource_parser.cc (lines, blocks and values),
// resource_forms.cc (forms and their controls), resource_menus.cc (menus
// and status lines).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/resource/resource.h"
#include "toolkit/resource/resource_file.h"
#include "toolkit/resource/resource_syntax.h"

namespace tk {

class ResourceFile::Parser {
 public:
  explicit Parser(std::string_view file_name);
  std::variant<ResourceFile, ResourceError> Run(std::string_view text);

 private:
  enum class Block { kNone, kForm, kMenu, kStatus };

  bool Fail(std::string fault);
  bool FailAt(int line, std::string fault);
  std::string BlockName() const;
  bool Statement(const std::vector<resource_syntax::Token>& tokens);
  bool Begin(Block block, const std::vector<resource_syntax::Token>& tokens);
  // The statements that may appear once in a block.
  bool Once(const std::string& word);
  // Exactly `count` plain values after the keyword.
  bool Values(const std::vector<resource_syntax::Token>& tokens, size_t count,
              std::string_view usage);
  bool Number(std::string_view text, std::string_view what, int lo, int hi, int* out);
  // Reads attribute `key` as a number; a missing one is a fault when required.
  bool Attr(const resource_syntax::AttributeSet& a, std::string_view key, int lo, int hi,
            bool required, int* out, std::string_view what);
  // The command an item reports (command=K, which every item needs).
  bool CommandAttr(const resource_syntax::AttributeSet& a, EventCode* out, std::string_view what);
  bool Colours(const std::vector<resource_syntax::Token>& tokens,
               std::initializer_list<std::pair<std::string_view, uint8_t*>> slots);
  bool FormStatement(const std::string& word, const std::vector<resource_syntax::Token>& tokens);
  bool Control(ControlKind kind, const std::vector<resource_syntax::Token>& tokens);
  // A caption attribute that must be there and must not be empty.
  bool Caption(const resource_syntax::AttributeSet& a, std::string_view what, std::string* out,
               std::string_view key = "text");
  bool FinishForm();
  bool MenuStatement(const std::string& word, const std::vector<resource_syntax::Token>& tokens);
  bool FinishMenu();
  bool StatusStatement(const std::string& word, const std::vector<resource_syntax::Token>& tokens);
  bool FinishStatus();

  ResourceError error_;
  ResourceFile result_;
  int line_ = 0;
  Block block_ = Block::kNone;
  int block_line_ = 0;
  std::set<std::string> seen_;
  // Numbers and names in use, by block kind.
  std::set<int> numbers_[4];
  std::set<std::string> names_[4];
  FormSpec form_;
  std::vector<int> control_lines_;
  bool has_size_ = false;
  bool has_buffer_ = false;
  int title_line_ = 0;
  MenuSpec menu_;
  StatusLineSpec status_;
  std::vector<int> item_lines_;
};

}  // namespace tk
