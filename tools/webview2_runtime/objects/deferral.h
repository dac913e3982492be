// Deferrals: a handler takes one to finish an event later; the replay waits for Complete.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "stubs.h"

namespace duvrel::standin {

struct DeferralState {
  std::string event;  // for the record
  bool taken = false;
  bool completed = false;
  std::function<void()> on_complete;  // run on the UI thread after Complete
  std::function<void()> in_complete;  // run inside Complete, before it returns
};

class Deferral final : public ComObject<Stubbed<ICoreWebView2Deferral>> {
 public:
  explicit Deferral(std::shared_ptr<DeferralState> state) : state_(std::move(state)) {}
  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  std::shared_ptr<DeferralState> state_;
};

// GetDeferral of every event-args class.
HRESULT take_deferral(const std::shared_ptr<DeferralState>& state, ICoreWebView2Deferral** out);

}  // namespace duvrel::standin
