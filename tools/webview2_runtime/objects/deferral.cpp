#include "deferral.h"

#include <utility>

namespace duvrel::standin {

HRESULT Deferral::Complete() {
  const bool again = state_->completed;
  record_call("ICoreWebView2Deferral.Complete", {{"event", state_->event}, {"again", again}});
  if (again) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  state_->completed = true;
  if (state_->in_complete) std::exchange(state_->in_complete, nullptr)();
  if (state_->on_complete) post(std::move(state_->on_complete));
  return S_OK;
}

HRESULT take_deferral(const std::shared_ptr<DeferralState>& state, ICoreWebView2Deferral** out) {
  if (out == nullptr) return E_POINTER;
  record_call("GetDeferral", {{"event", state->event}});
  state->taken = true;
  *out = make_com<Deferral>(state).Detach();
  return S_OK;
}

}  // namespace duvrel::standin
