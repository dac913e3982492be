// A mutex that can sit inside movable records (the permission set inside the manifest, the
// plugin registry). Moving or copying makes a fresh, unlocked mutex: the lock guards the
// record's data, it is not data itself. Records are only moved before any thread shares them.
#pragma once

#include <mutex>

namespace duvrel::bridge {

class MovableMutex {
 public:
  MovableMutex() = default;
  MovableMutex(const MovableMutex&) noexcept {}
  MovableMutex(MovableMutex&&) noexcept {}
  MovableMutex& operator=(const MovableMutex&) noexcept { return *this; }
  MovableMutex& operator=(MovableMutex&&) noexcept { return *this; }

  void lock() const { mutex_.lock(); }
  void unlock() const { mutex_.unlock(); }

 private:
  mutable std::mutex mutex_;
};

}  // namespace duvrel::bridge
