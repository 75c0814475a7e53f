#include "support/program_fixture.h"

#include <filesystem>
#include <memory>

#include "app/start_up.h"
#include "toolkit/screen/backend.h"

namespace testing_support {

namespace {
// Lets the program own "its" back-end while the test keeps the real one.
class BorrowedBackend : public tk::Backend {
 public:
  explicit BorrowedBackend(tk::Backend& real) : real_(real) {}
  void Present(const tk::Screen& screen) override { real_.Present(screen); }
  tk::InputEvent ReadInput() override { return real_.ReadInput(); }
  uint32_t Ticks() override { return real_.Ticks(); }
  void SetCursor(int row, int col, bool visible) override { real_.SetCursor(row, col, visible); }
  void Restore() override { real_.Restore(); }
  std::optional<tk::InputEvent> ReadInputUntil(uint32_t deadline_ticks) override {
    return real_.ReadInputUntil(deadline_ticks);
  }
  void SendClipboard(std::string_view utf8_text) override { real_.SendClipboard(utf8_text); }
  void RepaintAll() override { real_.RepaintAll(); }
  void Beep() override { real_.Beep(); }

 private:
  tk::Backend& real_;
};
}  // namespace

ProgramTest::ProgramTest() : program_path(dir.File("LINKVLT.EXE")) {
  WriteBytes(dir.File("LINKVLT.HLP"), ReadBytes(SourcePath("resources/LINKVLT.HLP")));
}

int ProgramTest::RunProgram(const std::vector<std::string>& arguments) {
  app::StartOptions options;
  options.arguments = arguments;
  options.program_path = program_path;
  options.user_settings_file = user_settings_file;
  options.system_settings_file = system_settings_file;
  options.errors = &errors;
  options.output = &output;
  options.seal_policy = seal_policy;
  options.make_backend = [this](std::unique_ptr<tk::Backend>* made) {
    *made = std::make_unique<BorrowedBackend>(backend);
    return platform::Status();
  };
  return app::StartUp(options);
}

void ProgramTest::WriteSites(const std::vector<SiteFields>& sites, const std::string& name) {
  WriteBytes(dir.File(name), TableBytes(sites));
}

void ProgramTest::RenameOverDataFile(const std::vector<SiteFields>& sites) {
  backend.PushAction([this, sites] {
    WriteSites(sites, "SITES.NEW");
    std::filesystem::rename(dir.File("SITES.NEW"), dir.File("SITES.DAT"));
  });
}

void ProgramTest::RenameOverDataFile(const std::string& bytes) {
  backend.PushAction([this, bytes] {
    WriteBytes(dir.File("SITES.NEW"), bytes);
    std::filesystem::rename(dir.File("SITES.NEW"), dir.File("SITES.DAT"));
  });
}

tk::Screen ProgramTest::SortAndAddAfterReplacement(const std::string& replacement, int* status) {
  backend.PushKey(tk::kKeyEnter);
  RenameOverDataFile(replacement);
  backend.PushKey('s');
  tk::Screen shown;
  Snapshot(&shown);
  backend.PushKeys({' ', 'a'});
  backend.PushText("gnu");
  backend.PushKeys({tk::kKeyEnter, ' ', tk::kKeyEsc, 'x'});
  *status = RunProgram();
  return shown;
}

bool ProgramTest::ScreenHas(const std::string& text) const {
  for (int r = 0; r < tk::kScreenRows; ++r)
    if (backend.screen().RowText(r).find(text) != std::string::npos) return true;
  return false;
}

void ProgramTest::Snapshot(tk::Screen* into) {
  backend.PushAction([this, into] { *into = backend.screen(); });
}

}  // namespace testing_support
