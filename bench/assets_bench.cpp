// The local origin's answer for "/" (lookups, decoding, headers, content type) against a bare
// brotli decode of the same stream; the target is at most 1.3 times the bare decode. The hop to
// the worker pool is measured on its own, since it does not depend on the answer.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "assets/builtin_assets.h"
#include "assets/local_origin.h"
#include "assets/local_scheme.h"
#include "common/task_runtime.h"
#include "manifest/manifest.h"

namespace duvrel::assets {
namespace {

const manifest::Manifest& app() {
  static const manifest::Manifest m = manifest::build_manifest(builtin_assets());
  return m;
}

net::Request request_for(std::string_view path) {
  net::Request r;
  r.url = std::string(kRewrittenLocalPrefix) + std::string(path);
  return r;
}

// One-shot decode into a new buffer of the exact size: the least any answer has to do.
void BM_BareDecode(benchmark::State& state) {
  const auto stream = app().assets.entries()[0].bytes;
  const std::size_t size = app().assets.load("/index.html")->size();
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
    std::size_t out_size = size;
    const BrotliDecoderResult r =
        BrotliDecoderDecompress(stream.size(), stream.data(), &out_size, out.get());
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_BareDecode);

// The table's load alone: lookup, streaming decode in 4096-byte chunks, growing buffer.
void BM_Load(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app().assets.load("/index.html"));
}
BENCHMARK(BM_Load);

void answer(benchmark::State& state, std::string_view path) {
  const LocalOrigin origin(manifest::local_origin_settings(app()), app().windows.at(0));
  const net::Request request = request_for(path);
  for (auto _ : state) benchmark::DoNotOptimize(origin.answer(request));
}
// "/": the first key hits; the type comes from the extension of "index.html".
void BM_AnswerRoot(benchmark::State& state) { answer(state, "/"); }
BENCHMARK(BM_AnswerRoot);
// Three misses before the page, and a sniffed type.
void BM_AnswerSniffed(benchmark::State& state) { answer(state, "/favicon.ico"); }
BENCHMARK(BM_AnswerSniffed);

// Handing an empty task to the worker pool and learning that it ran.
void BM_PoolHop(benchmark::State& state) {
  TaskRuntime& runtime = TaskRuntime::instance();
  std::mutex mutex;
  std::condition_variable cv;
  bool ran = false;
  for (auto _ : state) {
    runtime.spawn([&] {
      std::lock_guard lock(mutex);
      ran = true;
      cv.notify_one();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return ran; });
    ran = false;
  }
}
BENCHMARK(BM_PoolHop)->UseRealTime();

// The whole asynchronous path: serve "/" and wait for the responder.
void BM_ServeRoot(benchmark::State& state) {
  const LocalOrigin origin(manifest::local_origin_settings(app()), app().windows.at(0));
  const net::Request request = request_for("/");
  std::mutex mutex;
  std::condition_variable cv;
  bool answered = false;
  for (auto _ : state) {
    origin.serve_local_request(request, [&](net::Response r) {
      benchmark::DoNotOptimize(r.body.data());
      std::lock_guard lock(mutex);
      answered = true;
      cv.notify_one();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return answered; });
    answered = false;
  }
}
BENCHMARK(BM_ServeRoot)->UseRealTime();

}  // namespace
}  // namespace duvrel::assets
