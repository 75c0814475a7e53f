// A polymorphic allocator whose containers leave the new elements of a
// resize as they are (default-initialised) instead of zeroing them: for a
// buffer that a read or a copy fills whole right after it grows, where the
// zeroing would be one more pass over megabytes of fresh memory. Everything
// else is std::pmr::polymorphic_allocator's (the resource, equality, what a
// copy of a container takes).
#pragma once

#include <memory_resource>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class T>
class FillFreeAllocator : public std::pmr::polymorphic_allocator<T> {
  using Base = std::pmr::polymorphic_allocator<T>;

 public:
  using Base::Base;
  // Implicit, as the polymorphic allocator a copy of a container hands over
  // must become this one.
  FillFreeAllocator(const Base& other) noexcept : Base(other) {}
  template <class U>
  struct rebind {
    using other = FillFreeAllocator<U>;
  };

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    Base::construct(p, std::forward<Args>(args)...);
  }
  FillFreeAllocator select_on_container_copy_construction() const { return FillFreeAllocator(); }
};

}  // namespace platform
