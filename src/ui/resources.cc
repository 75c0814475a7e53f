#include "ui/resources.h"

#include <string>
#include <variant>

#include "toolkit/resource/resource_file.h"
#include "toolkit/resource/resource_locator.h"
#include "ui/load_error.h"

namespace ui {

namespace {

tk::ResourceFile ReadResources(const UiContext& ui, std::string_view name) {
  auto text = tk::LoadResourceText(ui.resource_file_name);
  if (auto* error = std::get_if<tk::ResourceError>(&text))
    throw LoadError(std::string(name), error->ToString());
  auto parsed = tk::ResourceFile::Parse(std::get<std::string>(text), ui.resource_file_name);
  if (auto* error = std::get_if<tk::ResourceError>(&parsed))
    throw LoadError(std::string(name), error->ToString());
  return std::get<tk::ResourceFile>(std::move(parsed));
}

template <class Spec, class Lookup>
Spec Find(const UiContext& ui, std::string_view name, Lookup lookup) {
  const tk::ResourceFile file = ReadResources(ui, name);
  const Spec* spec = lookup(file);
  if (!spec) throw LoadError(std::string(name), "");
  return *spec;
}

}  // namespace

tk::FormSpec LoadFormSpec(const UiContext& ui, int number, std::string_view name) {
  return Find<tk::FormSpec>(ui, name, [&](const tk::ResourceFile& f) { return f.Form(number); });
}

tk::MenuSpec LoadMenuSpec(const UiContext& ui, int number, std::string_view name) {
  return Find<tk::MenuSpec>(ui, name, [&](const tk::ResourceFile& f) { return f.Menu(number); });
}

tk::StatusLineSpec LoadStatusLineSpec(const UiContext& ui, int number, std::string_view name) {
  return Find<tk::StatusLineSpec>(ui, name,
                                  [&](const tk::ResourceFile& f) { return f.StatusLine(number); });
}

}  // namespace ui
