// The core's one error currency: a value or an error text. Nothing in the core throws on bad
// input; callers decide whether an error is fatal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace duvrel {

// The code a platform call reported its failure with: an HRESULT or an OS error code. It stays
// with the error up to where the error is shown, so the failure can still be told apart there.
struct SystemCode {
  enum class Kind { hresult, os_error };
  Kind kind;
  std::uint32_t value;
  // The call that reported it, where the caller names one ("add_NavigationCompleted").
  std::string_view call = {};
};

struct Error {
  std::string message;  // as shown, the platform's words for the code included
  std::optional<SystemCode> code;
};

// The value of an operation that succeeds with nothing to return: Result<Unit>.
struct Unit {};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }

  const Error& error() const& { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

inline Error make_error(std::string message) { return Error{std::move(message), std::nullopt}; }

// The same error with `context` before its text ("runtime error: ").
inline Error in_context(std::string_view context, Error error) {
  error.message.insert(0, context);
  return error;
}

}  // namespace duvrel
