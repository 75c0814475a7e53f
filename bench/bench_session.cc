#include "bench/bench_session.h"

#include <cstdio>
#include <cstdlib>

#include "sites/data_file.h"
#include "toolkit/screen/keys.h"

namespace bench {

namespace {

void Refuse(const std::string& data_file) {
  std::fprintf(stderr, "linkvlt_bench: cannot open %s\n", data_file.c_str());
  std::abort();
}

}  // namespace

void Session::SetUp(const std::string& folder, const std::string& data_file) {
  // A program path with no LINKVLT.RES beside it: the built-in resources.
  ui.resource_file_name = folder + "/LINKVLT.EXE";
  ui.help_file_name = std::string(LV_SOURCE_DIR) + "/resources/LINKVLT.HLP";
  sites.data_file_name = data_file;
  sites.settings_files.beside_program = folder + "/LINKVLT.INI";
  program.program_path = ui.resource_file_name;
  program.toolkit.OpenDesktop(tk::DesktopSettings{});
}

Session::Session(const std::string& folder, const std::string& data_file) {
  SetUp(folder, data_file);
  if (!sites::ReopenDataFile(sites).ok()) Refuse(data_file);
  // The program makes the memory of its next sort ready while it starts;
  // a person's first key comes long after that.
  sites.site_memory.WaitForTableMemory();
}

Session::Session(const std::string& folder, std::unique_ptr<platform::SealedFile> sealed) {
  const std::string data_file = sealed->path();
  SetUp(folder, data_file);
  if (!sites::OpenSealedDataFile(sites, std::move(sealed)).ok()) Refuse(data_file);
}

Session::~Session() { sites::CloseDataFile(sites); }

bool Session::Run(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const tk::SessionEnded&) {
    return false;
  }
}

void Session::PushEnters(int count) {
  for (int i = 0; i < count; ++i) backend.PushKey(tk::kKeyEnter);
}

void Session::SetSearchString(std::string_view text) {
  program.view.search_string = platform::BlankBytes<35>();
  for (size_t i = 0; i < text.size() && i < program.view.search_string.size(); ++i)
    program.view.search_string[i] = static_cast<uint8_t>(text[i]);
  program.view.search_utf8 = text;
}

}  // namespace bench
