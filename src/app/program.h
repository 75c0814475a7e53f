// Everything one run of the program holds, passed by reference to the shell's
// procedures: the toolkit and its settings, the site state, the buffers the
// forms keep between uses, and the windows the command loop leaves open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing/listing_state.h"
#include "platform/sealed_format.h"
#include "sites/site_state.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/menu.h"
#include "toolkit/toolkit.h"
#include "ui/ui_context.h"
#include "view/site_list_state.h"
#include "view/view_state.h"

namespace app {

struct Program {
  explicit Program(tk::Backend& backend) : toolkit(backend), ui(toolkit) {}

  tk::Toolkit toolkit;
  ui::UiContext ui;
  sites::SiteState sites;
  view::ViewState view;
  listing::ListingState listing;
  // The site list's lines, selection and filter, kept between openings.
  view::SiteListState site_list{sites};

  std::string program_path;
  // Key settings for encrypted data files: what new passphrases get and what
  // a file's header may ask for.
  platform::SealPolicy seal_policy = platform::SealPolicy::Shipped();
  // Conflict copies the user chose not to merge in this run, and the
  // take-up count they were last looked for at (conflict_copy_offer.h).
  std::vector<std::string> copies_declined;
  uint64_t copies_looked_for_at = 0;
};

// Thrown by the Exit command; the entry point catches it and shuts down.
struct ExitRequested {};

}  // namespace app
