// Start-up opens the data file before it takes over the terminal, so the
// real back-end is made only when the desktop first needs it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/backend.h"

namespace app {

class DeferredBackend : public tk::Backend {
 public:
  using Factory = std::function<std::unique_ptr<tk::Backend>(std::string* error)>;
  explicit DeferredBackend(Factory factory) : factory_(std::move(factory)) {}

  // Makes the real back-end now; false (with the reason) when it cannot.
  bool Start(std::string* error);

  void Present(const tk::Screen& screen) override;
  tk::InputEvent ReadInput() override;
  tk::InputEvent ReadInputUntil(uint32_t deadline) override;
  uint32_t Ticks() override;
  void SetCursor(int row, int col, bool visible) override;
  void Restore() override;

 private:
  Factory factory_;
  std::unique_ptr<tk::Backend> real_;
};

}  // namespace app
