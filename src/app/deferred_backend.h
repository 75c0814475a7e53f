// Start-up opens the data file before it takes over the terminal, so the
// real back-end is made only when the desktop first needs it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "toolkit/screen/backend.h"

namespace app {

class DeferredBackend : public tk::Backend {
 public:
  using Factory = std::function<platform::Status(std::unique_ptr<tk::Backend>* backend)>;
  explicit DeferredBackend(Factory factory) : factory_(std::move(factory)) {}

  // Makes the real back-end now, unless made already; fails with the reason
  // when it cannot.
  platform::Status Start();

  void Present(const tk::Screen& screen) override;
  tk::InputEvent ReadInput() override;
  uint32_t Ticks() override;
  void SetCursor(int row, int col, bool visible) override;
  void Restore() override;
  std::optional<tk::InputEvent> ReadInputUntil(uint32_t deadline_ticks) override;
  void SendClipboard(std::string_view utf8_text) override;
  void RepaintAll() override;
  void Beep() override;

 private:
  Factory factory_;
  std::unique_ptr<tk::Backend> real_;
};

}  // namespace app
