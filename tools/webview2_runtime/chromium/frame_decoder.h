// Screencast frames decoded on a thread of their own, so the UI thread only swaps finished pixels
// in. The thread enters COM itself (a multithreaded apartment of its own, holding the WIC factory),
// whatever apartment, if any, the view's thread is in.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace duvrel::chromium_runtime {

struct DecodedFrame {
  // 24 bpp BGR or 32 bpp BGRA, top-down, each row padded to a multiple of 4 bytes (as GDI wants).
  std::vector<std::uint8_t> pixels;
  LONG width = 0;
  LONG height = 0;
  WORD bits_per_pixel = 32;
};

// Decodes one frame (JPEG or PNG bytes) into `out`, reusing its buffer; `out` is untouched when
// the frame does not decode.
HRESULT decode_frame(IWICImagingFactory* wic, std::string_view encoded, DecodedFrame& out);

enum class FrameData { bytes, base64 };

class FrameDecoder {
 public:
  // `ready` runs on the decoder's thread whenever take() has something new; it must only post
  // (a message to the view's window).
  explicit FrameDecoder(std::function<void()> ready);
  // Stops the thread: a decode under way finishes first, a frame not yet begun is dropped.
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Queues a frame. One still waiting is replaced: the thread only ever begins the newest, and
  // frames finish in the order they were given, so an older one never replaces a newer one.
  void submit(std::string data, FrameData kind);

  struct Outcome {
    std::optional<DecodedFrame> frame;  // the newest frame decoded since the last take
    std::vector<HRESULT> refused;       // frames that did not decode since then, in order
  };
  Outcome take();
  // A buffer for a later frame to be decoded into (the one the taken frame replaced).
  void recycle(std::vector<std::uint8_t> buffer);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::string> pending_;
  FrameData pending_kind_ = FrameData::bytes;
  Outcome done_;
  std::vector<std::uint8_t> spare_;
  bool stopping_ = false;
  std::function<void()> ready_;
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace duvrel::chromium_runtime
