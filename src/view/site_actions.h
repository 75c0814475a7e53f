// The keys the record view and the site list share for taking a site into
// another program: C, U and W copy its password, user name or address to the
// clipboard (cleared after the settings' ClipboardSeconds), O opens its
// address in the browser.
#pragma once

#include <optional>
#include <string>

#include "sites/site.h"
#include "sites/site_record.h"
#include "sites/site_state.h"
#include "ui/clipboard.h"
#include "ui/ui_context.h"

namespace view {

// Seconds until a copy is cleared: [General] ClipboardSeconds, 20 when it
// is missing or not a number, 0 (never) when it says 0 or less.
int ClipboardSeconds(const sites::SiteState& state);

// The ways a copy goes: [General] Clipboard, OSC52, Tools, Both or Off (in
// any case); Both when missing or anything else.
ui::ClipboardWays ClipboardWaysSetting(const sites::SiteState& state);

// The field C, U or W (either case) copies; nothing for any other key.
std::optional<sites::Field> CopiedFieldOfKey(int key);

// Copies the field's value and returns the line that says what was copied
// and when it is cleared - never the text itself. A DOS field goes without
// its trailing spaces, as its code page 437 characters; a long field goes
// whole, as it is. An empty field copies nothing and says so, as does a copy
// no way took (Clipboard=Off, or Tools with none to start).
std::string CopySiteField(ui::UiContext& ui, const sites::SiteState& state, const sites::Site& site,
                          sites::Field field);
std::string CopySiteField(ui::UiContext& ui, const sites::SiteState& state,
                          const sites::SiteRecord& record, sites::Field field);

// The line shown once a copy has been cleared.
inline constexpr char kClipboardCleared[] = "The clipboard has been cleared";

// Opens the record's address in the browser, the screen drawn again after.
// A blank address, a scheme other than http, https, ftp and mailto, and a
// browser that cannot be started are each said in a "Notice" window.
void OpenSiteAddress(ui::UiContext& ui, const sites::Site& site);
void OpenSiteAddress(ui::UiContext& ui, const sites::SiteRecord& record);

}  // namespace view
