// How callbacks that may outlive an object find it: the object holds a WeakGuard, a callback
// holds a Weak taken from it and gets null once the object is gone. Main thread only: a callback
// from another thread posts to the main thread first and checks there.
#pragma once

#include <memory>

namespace duvrel::shell::webview2 {

template <class T>
class WeakGuard {
 public:
  class Weak {
   public:
    T* get() const { return cell_ ? *cell_ : nullptr; }

   private:
    friend class WeakGuard;
    explicit Weak(std::shared_ptr<T*> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<T*> cell_;
  };

  explicit WeakGuard(T* self) : cell_(std::make_shared<T*>(self)) {}
  ~WeakGuard() { *cell_ = nullptr; }
  WeakGuard(const WeakGuard&) = delete;
  WeakGuard& operator=(const WeakGuard&) = delete;

  Weak weak() const { return Weak(cell_); }

 private:
  std::shared_ptr<T*> cell_;
};

}  // namespace duvrel::shell::webview2
