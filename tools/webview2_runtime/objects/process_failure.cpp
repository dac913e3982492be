#include "process_failure.h"

namespace duvrel::standin {

Json failure_json(const ProcessFailure& failure) {
  Json frames = Json::array();
  for (const FailedFrame& f : failure.frames) {
    frames.push_back({{"name", narrow(f.name)}, {"source", narrow(f.source)}, {"id", f.frame_id}});
  }
  return {{"kind", static_cast<int>(failure.kind)},
          {"reason", static_cast<int>(failure.reason)},
          {"exit_code", failure.exit_code},
          {"description", narrow(failure.process_description)},
          {"module", narrow(failure.module_path)},
          {"frames", std::move(frames)}};
}

// --- frames of the failed process ---------------------------------------------------------------

HRESULT FrameInfo::get_Name(LPWSTR* name) { return out_string(name, frame_.name); }
HRESULT FrameInfo::get_Source(LPWSTR* source) { return out_string(source, frame_.source); }
HRESULT FrameInfo::get_ParentFrameInfo(ICoreWebView2FrameInfo** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;  // the top document's frames: no parent given
  return S_OK;
}
HRESULT FrameInfo::get_FrameId(UINT32* id) {
  if (id == nullptr) return E_POINTER;
  *id = frame_.frame_id;
  return S_OK;
}
HRESULT FrameInfo::get_FrameKind(COREWEBVIEW2_FRAME_KIND* kind) {
  if (kind == nullptr) return E_POINTER;
  *kind = frame_.kind;
  return S_OK;
}

HRESULT FrameInfoIterator::get_HasCurrent(BOOL* has) {
  if (has == nullptr) return E_POINTER;
  *has = at_ < frames_.size() ? TRUE : FALSE;
  return S_OK;
}
HRESULT FrameInfoIterator::GetCurrent(ICoreWebView2FrameInfo** frame) {
  if (frame == nullptr) return E_POINTER;
  *frame = nullptr;
  if (at_ >= frames_.size()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  *frame = make_com<FrameInfo>(frames_[at_]).Detach();
  return S_OK;
}
HRESULT FrameInfoIterator::MoveNext(BOOL* has_next) {
  if (at_ < frames_.size()) ++at_;
  if (has_next != nullptr) *has_next = at_ < frames_.size() ? TRUE : FALSE;
  return S_OK;
}

HRESULT FrameInfoCollection::GetIterator(ICoreWebView2FrameInfoCollectionIterator** iterator) {
  if (iterator == nullptr) return E_POINTER;
  *iterator = make_com<FrameInfoIterator>(frames_).Detach();
  return S_OK;
}

// --- the event arguments ------------------------------------------------------------------------

HRESULT ProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
  record_call("ICoreWebView2ProcessFailedEventArgs.get_ProcessFailedKind");
  if (kind == nullptr) return E_POINTER;
  *kind = failure_.kind;
  return S_OK;
}
HRESULT ProcessFailedArgs::get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) {
  record_call("ICoreWebView2ProcessFailedEventArgs2.get_Reason");
  if (reason == nullptr) return E_POINTER;
  *reason = failure_.reason;
  return S_OK;
}
HRESULT ProcessFailedArgs::get_ExitCode(int* code) {
  record_call("ICoreWebView2ProcessFailedEventArgs2.get_ExitCode");
  if (code == nullptr) return E_POINTER;
  *code = failure_.exit_code;
  return S_OK;
}
HRESULT ProcessFailedArgs::get_ProcessDescription(LPWSTR* description) {
  record_call("ICoreWebView2ProcessFailedEventArgs2.get_ProcessDescription");
  return out_string(description, failure_.process_description);
}
HRESULT ProcessFailedArgs::get_FrameInfosForFailedProcess(
    ICoreWebView2FrameInfoCollection** frames) {
  record_call("ICoreWebView2ProcessFailedEventArgs2.get_FrameInfosForFailedProcess");
  if (frames == nullptr) return E_POINTER;
  *frames = make_com<FrameInfoCollection>(failure_.frames).Detach();
  return S_OK;
}
HRESULT ProcessFailedArgs::get_FailureSourceModulePath(LPWSTR* path) {
  record_call("ICoreWebView2ProcessFailedEventArgs3.get_FailureSourceModulePath");
  return out_string(path, failure_.module_path);
}

HRESULT BrowserProcessExitedArgs::get_BrowserProcessExitKind(
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) {
  if (kind == nullptr) return E_POINTER;
  *kind = kind_;
  return S_OK;
}
HRESULT BrowserProcessExitedArgs::get_BrowserProcessId(UINT32* pid) {
  if (pid == nullptr) return E_POINTER;
  *pid = pid_;
  return S_OK;
}

}  // namespace duvrel::standin
