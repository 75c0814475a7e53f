// A window that is closed when its scope ends, however it ends: any wait may
// throw SessionEnded, and a window left open would then stay on the screen
// of the orderly shutdown. A modal one also puts the previous modal window
// back.
#pragma once

#include "toolkit/toolkit.h"

namespace tk {

class ScopedWindow {
 public:
  enum class Modality { kPlain, kModal };

  ScopedWindow(Toolkit& toolkit, Window* window, Modality modality = Modality::kPlain)
      : toolkit_(toolkit), window_(window), modal_(modality == Modality::kModal) {
    if (modal_) {
      previous_modal_ = toolkit.Modal();
      toolkit.SetModal(window);
    }
  }
  ~ScopedWindow() { Close(); }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  Window* get() const { return window_; }

  // Closes now; later calls do nothing.
  void Close() {
    if (!window_) return;
    toolkit_.Close(window_);
    if (modal_) toolkit_.SetModal(toolkit_.IsOpen(previous_modal_) ? previous_modal_ : nullptr);
    window_ = nullptr;
  }

 private:
  Toolkit& toolkit_;
  Window* window_;
  bool modal_;
  Window* previous_modal_ = nullptr;
};

}  // namespace tk
