// The screens' notices of following the data file: sites::FollowDataFile
// (sites/follow_data_file.h) does the following; this tells the user when
// another program's table was taken up, or why the data file cannot be used.
#pragma once

#include "sites/follow_data_file.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace view {

// sites::FollowDataFile; a table taken up is announced in the "Notice" window
// ("Another program changed the data file"), an unusable one is explained in
// the "Error" window.
sites::TableState FollowWithNotices(ui::UiContext& ui, sites::SiteState& state);

}  // namespace view
