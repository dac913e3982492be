#include "webview2_runtime/chromium/frame_decoder.h"

#include <wrl/client.h>

#include <utility>

#include "devtools/base64.h"

namespace duvrel::chromium_runtime {
namespace {

using Microsoft::WRL::ComPtr;

// Far beyond any screen; keeps a hostile size from asking for gigabytes.
constexpr UINT kMaxFrameSide = 8192;

}  // namespace

HRESULT decode_frame(IWICImagingFactory* wic, std::string_view encoded, DecodedFrame& out) {
  if (encoded.empty() || encoded.size() > MAXDWORD) return E_INVALIDARG;
  ComPtr<IWICStream> stream;
  HRESULT hr = wic->CreateStream(&stream);
  // The decode finishes within this call, so the stream may read the caller's bytes in place.
  if (SUCCEEDED(hr)) {
    hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(encoded.data())),
                                      static_cast<DWORD>(encoded.size()));
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) {
    hr = wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                      &decoder);
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
  // Rows GDI draws as they are (JPEG frames are 24 bpp BGR) are copied out directly; anything else
  // goes through the converter to 32 bpp BGRA. Wine's converter costs as much again as the decode.
  WICPixelFormatGUID format{};
  if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
  ComPtr<IWICBitmapSource> source = frame;
  WORD bits_per_pixel = 32;
  if (SUCCEEDED(hr) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    bits_per_pixel = 24;
  } else if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
             !IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) {
    ComPtr<IWICFormatConverter> converter;
    hr = wic->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr)) {
      hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                 nullptr, 0.0, WICBitmapPaletteTypeCustom);
    }
    source = converter;
  }
  UINT width = 0, height = 0;
  if (SUCCEEDED(hr)) hr = source->GetSize(&width, &height);
  if (SUCCEEDED(hr) &&
      (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)) {
    hr = WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
  }
  if (FAILED(hr)) return hr;

  const UINT stride = (width * bits_per_pixel / 8 + 3) & ~3u;
  std::vector<std::uint8_t> pixels = std::move(out.pixels);
  pixels.resize(static_cast<size_t>(stride) * height);
  hr = source->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data());
  out.pixels = std::move(pixels);
  if (FAILED(hr)) return hr;  // a stream cut short fails here
  out.width = static_cast<LONG>(width);
  out.height = static_cast<LONG>(height);
  out.bits_per_pixel = bits_per_pixel;
  return S_OK;
}

FrameDecoder::FrameDecoder(std::function<void()> ready)
    : ready_(std::move(ready)), thread_([this] { run(); }) {}

FrameDecoder::~FrameDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
  }
  wake_.notify_one();
  thread_.join();
}

void FrameDecoder::submit(std::string data, FrameData kind) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(data);
    pending_kind_ = kind;
  }
  wake_.notify_one();
}

FrameDecoder::Outcome FrameDecoder::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, Outcome{});
}

void FrameDecoder::recycle(std::vector<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  if (buffer.capacity() > spare_.capacity()) spare_ = std::move(buffer);
}

void FrameDecoder::run() {
  // The thread's own apartment; the factory lives and dies in it.
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ComPtr<IWICImagingFactory> wic;
  HRESULT factory = entered;
  if (SUCCEEDED(entered)) {
    factory = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_PPV_ARGS(&wic));
  }
  for (;;) {
    std::string data;
    FrameData kind;
    DecodedFrame frame;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) break;
      data = std::move(*pending_);
      pending_.reset();
      kind = pending_kind_;
      frame.pixels = std::move(spare_);
    }
    HRESULT hr = factory;
    if (SUCCEEDED(hr)) {
      if (kind == FrameData::base64) {
        const std::optional<std::vector<std::uint8_t>> bytes = devtools::base64_decode(data);
        hr = bytes ? decode_frame(wic.Get(),
                                  std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                   bytes->size()),
                                  frame)
                   : E_INVALIDARG;
      } else {
        hr = decode_frame(wic.Get(), data, frame);
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (SUCCEEDED(hr)) {
        // An older frame nobody took is dropped; its buffer serves the next decode.
        if (done_.frame) spare_ = std::move(done_.frame->pixels);
        done_.frame = std::move(frame);
      } else {
        done_.refused.push_back(hr);
        if (frame.pixels.capacity() > spare_.capacity()) spare_ = std::move(frame.pixels);
      }
    }
    if (ready_) ready_();
  }
  wic.Reset();
  if (SUCCEEDED(entered)) CoUninitialize();
}

}  // namespace duvrel::chromium_runtime
