// Loading the program's forms, menus and status line by number. The resource
// file is read at every load, so each form comes fresh from it; a resource
// that is missing or a file that cannot be read throws LoadError naming it.
#pragma once

#include <string_view>

#include "toolkit/resource/resource.h"
#include "ui/ui_context.h"

namespace ui {

tk::FormSpec LoadFormSpec(const UiContext& ui, int number, std::string_view name);
tk::MenuSpec LoadMenuSpec(const UiContext& ui, int number, std::string_view name);
tk::StatusLineSpec LoadStatusLineSpec(const UiContext& ui, int number, std::string_view name);

}  // namespace ui
