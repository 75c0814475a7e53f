#include "app/deferred_backend.h"

namespace app {

platform::Status DeferredBackend::Start() {
  if (real_) return {};
  return factory_(&real_);
}

void DeferredBackend::Present(const tk::Screen& screen) {
  if (real_) real_->Present(screen);
}

tk::InputEvent DeferredBackend::ReadInput() {
  if (!real_) return tk::InputEvent{tk::InputEvent::Type::kQuit, tk::kKeyNone, 0, 0};
  return real_->ReadInput();
}

uint32_t DeferredBackend::Ticks() { return real_ ? real_->Ticks() : 0; }

void DeferredBackend::SetCursor(int row, int col, bool visible) {
  if (real_) real_->SetCursor(row, col, visible);
}

void DeferredBackend::Restore() {
  if (real_) real_->Restore();
}

std::optional<tk::InputEvent> DeferredBackend::ReadInputUntil(uint32_t deadline_ticks) {
  if (!real_) return tk::InputEvent{tk::InputEvent::Type::kQuit, tk::kKeyNone, 0, 0};
  return real_->ReadInputUntil(deadline_ticks);
}

void DeferredBackend::SendClipboard(std::string_view utf8_text) {
  if (real_) real_->SendClipboard(utf8_text);
}

void DeferredBackend::RepaintAll() {
  if (real_) real_->RepaintAll();
}

void DeferredBackend::Beep() {
  if (real_) real_->Beep();
}

}  // namespace app
