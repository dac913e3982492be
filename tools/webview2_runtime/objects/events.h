// Event registrations: add_X hands out a token (recorded with the call, so tests can pair each
// add_ with its remove_), remove_X takes it back, raising calls every handler registered at that
// moment.
#pragma once

#include <utility>
#include <vector>

#include "engine.h"
#include "standin.h"

namespace duvrel::standin {

EventRegistrationToken next_token();

template <class Handler>
class EventList {
 public:
  HRESULT add(const char* call, Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) {
      record_call(call);
      return E_POINTER;
    }
    *token = next_token();
    record_call(call, {{"token", token->value}});
    handlers_.emplace_back(token->value, ComPtr<Handler>(handler));
    return S_OK;
  }

  HRESULT remove(const char* call, EventRegistrationToken token) {
    record_call(call, {{"token", token.value}});
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }

  template <class... Args>
  size_t raise(Args... args) {
    // A copy: handlers may register or remove handlers while they run.
    const auto current = handlers_;
    for (const auto& entry : current) entry.second->Invoke(args...);
    return current.size();
  }

  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<INT64, ComPtr<Handler>>> handlers_;
};

// Events the stand-in never raises: their handler interfaces are not declared, so they are kept
// as plain COM objects.
class OpaqueEventList {
 public:
  // `never_raised_by_design`: WebView2 too raises it only for what never happens here (a new
  // runtime installed), so taking handlers is doing what it does.
  explicit OpaqueEventList(bool never_raised_by_design = false)
      : never_raised_by_design_(never_raised_by_design) {}

  template <class Handler>
  HRESULT add(const char* call, Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) {
      record_call(call);
      return E_POINTER;
    }
    // An event the engine never raises: taking handlers would be a silent S_OK.
    if (!never_raised_by_design_ && !engine().accepts_unsupported()) {
      record_call(call, {{"not_implemented", true}});
      return E_NOTIMPL;
    }
    *token = next_token();
    record_call(call, {{"token", token->value}});
    // Every COM interface pointer is an IUnknown pointer.
    handlers_.emplace_back(token->value, ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(handler)));
    return S_OK;
  }

  HRESULT remove(const char* call, EventRegistrationToken token) {
    if (!never_raised_by_design_ && !engine().accepts_unsupported()) {
      record_call(call, {{"not_implemented", true}});
      return E_NOTIMPL;
    }
    record_call(call, {{"token", token.value}});
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }

 private:
  bool never_raised_by_design_;
  std::vector<std::pair<INT64, ComPtr<IUnknown>>> handlers_;
};

}  // namespace duvrel::standin
