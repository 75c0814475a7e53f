#include "platform/text_form.h"

#include "platform/cp437.h"
#include "platform/site_memory.h"

namespace platform {

namespace {

class Utf8Output : public OutputStream {
 public:
  Utf8Output(std::unique_ptr<OutputStream> inner, std::pmr::memory_resource* memory)
      : inner_(std::move(inner)), converted_(memory) {}
  ~Utf8Output() override { ReleaseText(converted_); }
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;

  Status Write(std::string_view bytes) override {
    if (bytes.empty()) return Status();
    converted_.clear();
    if (held_cr_) {
      // The held CR is the first half of a line end only if a LF follows.
      if (bytes.front() == '\n') {
        converted_ += '\n';
        bytes.remove_prefix(1);
      } else {
        AppendInTextForm("\r", TextForm::kUtf8, converted_);
      }
      held_cr_ = false;
    }
    if (!bytes.empty() && bytes.back() == '\r') {
      held_cr_ = true;
      bytes.remove_suffix(1);
    }
    AppendInTextForm(bytes, TextForm::kUtf8, converted_);
    return inner_->Write(converted_);
  }

  Status Close() override {
    if (held_cr_) {
      held_cr_ = false;
      (void)inner_->Write(InTextForm("\r", TextForm::kUtf8));
    }
    return inner_->Close();
  }

 private:
  std::unique_ptr<OutputStream> inner_;
  std::pmr::string converted_;
  bool held_cr_ = false;
};

template <class Text>
void AppendInTextFormTo(std::string_view dos_text, TextForm form, Text& out) {
  // Most site text is plain ASCII: the same in both forms, no line end in it.
  if (form == TextForm::kDos || IsPrintableAscii(dos_text)) {
    out += dos_text;
    return;
  }
  size_t from = 0;
  for (size_t cr = dos_text.find("\r\n"); cr != std::string_view::npos;
       cr = dos_text.find("\r\n", from)) {
    AppendCp437AsUtf8(dos_text.substr(from, cr - from), out);
    out += '\n';
    from = cr + 2;
  }
  AppendCp437AsUtf8(dos_text.substr(from), out);
}

}  // namespace

void AppendInTextForm(std::string_view dos_text, TextForm form, std::string& out) {
  AppendInTextFormTo(dos_text, form, out);
}
void AppendInTextForm(std::string_view dos_text, TextForm form, std::pmr::string& out) {
  AppendInTextFormTo(dos_text, form, out);
}

std::string InTextForm(std::string_view dos_text, TextForm form) {
  std::string out;
  AppendInTextForm(dos_text, form, out);
  return out;
}

std::unique_ptr<OutputStream> InTextForm(std::unique_ptr<OutputStream> inner, TextForm form,
                                         std::pmr::memory_resource* memory) {
  if (form == TextForm::kDos || !inner) return inner;
  return std::make_unique<Utf8Output>(std::move(inner), memory);
}

}  // namespace platform
