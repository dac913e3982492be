// A failed engine process, as the web view and the environment report it: ProcessFailed on each
// web view (ICoreWebView2ProcessFailedEventArgs, ...2 and ...3) and, when the browser process is
// gone, BrowserProcessExited on the environment (ICoreWebView2Environment5).
#pragma once

#include <string>
#include <vector>

#include "stubs.h"

namespace duvrel::standin {

// A frame that lived in the failed process (FrameInfosForFailedProcess).
struct FailedFrame {
  std::wstring name;
  std::wstring source;
  UINT32 frame_id = 0;
  COREWEBVIEW2_FRAME_KIND kind = COREWEBVIEW2_FRAME_KIND_IFRAME;
};

// Everything an engine tells about one failure. An engine fills it in on the UI thread and calls
// Webview::raise_process_failed (and, for the browser process, raise_browser_process_exited).
struct ProcessFailure {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
  int exit_code = 1;
  std::wstring process_description;
  std::wstring module_path;  // FailureSourceModulePath: the module blamed, empty when none
  std::vector<FailedFrame> frames;
};

// The record's view of a failure.
Json failure_json(const ProcessFailure& failure);

class FrameInfo final : public Versioned<ICoreWebView2FrameInfo2> {
 public:
  explicit FrameInfo(FailedFrame frame) : frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_ParentFrameInfo(ICoreWebView2FrameInfo** parent) override;
  HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* id) override;
  HRESULT STDMETHODCALLTYPE get_FrameKind(COREWEBVIEW2_FRAME_KIND* kind) override;

 private:
  FailedFrame frame_;
};

class FrameInfoIterator final
    : public ComObject<Stubbed<ICoreWebView2FrameInfoCollectionIterator>> {
 public:
  explicit FrameInfoIterator(std::vector<FailedFrame> frames) : frames_(std::move(frames)) {}
  HRESULT STDMETHODCALLTYPE get_HasCurrent(BOOL* has) override;
  HRESULT STDMETHODCALLTYPE GetCurrent(ICoreWebView2FrameInfo** frame) override;
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) override;

 private:
  std::vector<FailedFrame> frames_;
  size_t at_ = 0;
};

class FrameInfoCollection final : public ComObject<Stubbed<ICoreWebView2FrameInfoCollection>> {
 public:
  explicit FrameInfoCollection(std::vector<FailedFrame> frames) : frames_(std::move(frames)) {}
  HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2FrameInfoCollectionIterator** iterator) override;

 private:
  std::vector<FailedFrame> frames_;
};

class ProcessFailedArgs final : public Versioned<ICoreWebView2ProcessFailedEventArgs3> {
 public:
  explicit ProcessFailedArgs(ProcessFailure failure) : failure_(std::move(failure)) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) override;
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* code) override;
  HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* description) override;
  HRESULT STDMETHODCALLTYPE
  get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames) override;
  HRESULT STDMETHODCALLTYPE get_FailureSourceModulePath(LPWSTR* path) override;

 private:
  ProcessFailure failure_;
};

class BrowserProcessExitedArgs final
    : public ComObject<Stubbed<ICoreWebView2BrowserProcessExitedEventArgs>> {
 public:
  BrowserProcessExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 pid)
      : kind_(kind), pid_(pid) {}
  HRESULT STDMETHODCALLTYPE
  get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* pid) override;

 private:
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind_;
  UINT32 pid_;
};

// Raises BrowserProcessExited on the environment `webview_environment` (one of ours: the web view's
// get_Environment). Returns how many handlers were called.
size_t raise_browser_process_exited(ICoreWebView2Environment* webview_environment,
                                    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 pid);

}  // namespace duvrel::standin
