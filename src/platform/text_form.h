// The two forms in which the program writes text files: the DOS form it has
// always written (CP437 bytes, lines ending CR LF) and today's form (UTF-8,
// lines ending LF) that cat, grep and editors here show as written.
//
// Writers build DOS text; these turn it into the chosen form on the way out,
// so the DOS form costs nothing extra.
#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>

#include "platform/output_sink.h"

namespace platform {

enum class TextForm { kDos, kUtf8 };

// DOS text in `form`: kDos as it is; kUtf8 with every CR LF pair made LF
// and every other byte written as the UTF-8 of its CP437 glyph (a control
// byte as its picture, as the screen shows it).
std::string InTextForm(std::string_view dos_text, TextForm form);
void AppendInTextForm(std::string_view dos_text, TextForm form, std::string& out);
void AppendInTextForm(std::string_view dos_text, TextForm form, std::pmr::string& out);

// An output stream taking DOS text that writes it on to `inner` in `form`.
// For kDos that is `inner` itself. A CR at the end of one write waits for
// the next, so a CR LF pair split between two writes is still one line end.
// The converted text is kept in `memory` and wiped when the stream goes.
std::unique_ptr<OutputStream> InTextForm(
    std::unique_ptr<OutputStream> inner, TextForm form,
    std::pmr::memory_resource* memory = std::pmr::new_delete_resource());

}  // namespace platform
