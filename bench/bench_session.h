// One run of the program's screens on the headless back-end, for one
// benchmark iteration: the whole program state (toolkit, site state, view
// and listing state) on a data file, with the built-in resources, as the
// shipped program has them. Keys are pushed before the run; when they run out
// the session ends inside whatever was waiting.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/sealed_file.h"
#include "toolkit/screen/headless_backend.h"

namespace bench {

class Session {
 public:
  // Opens `data_file` (which must exist) in `folder`.
  Session(const std::string& folder, const std::string& data_file);
  // On an encrypted data file, open and unsealed.
  Session(const std::string& folder, std::unique_ptr<platform::SealedFile> sealed);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs f; true when it returned by itself, false when the pushed keys ran
  // out first.
  bool Run(const std::function<void()>& f);
  // True when every pushed key was used.
  bool KeysUsed() const { return backend.script_done(); }

  void PushEnters(int count);
  // The search string as findform would leave it: space-filled for a DOS
  // file, the UTF-8 text for a long-field file.
  void SetSearchString(std::string_view text);

  tk::HeadlessBackend backend;
  app::Program program{backend};
  sites::SiteState& sites = program.sites;
  ui::UiContext& ui = program.ui;

 private:
  void SetUp(const std::string& folder, const std::string& data_file);
};

}  // namespace bench
