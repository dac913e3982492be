// The URL parser on a short origin, next to the least any parse must do: copy the input into a
// std::string. The target is at most 10 times the copy for "https://app.example.com".
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "net/url.h"

namespace {

using duvrel::net::Url;

constexpr std::string_view kShortOrigin = "https://app.example.com";
constexpr std::string_view kPageAddress = "https://app.example.com/home/index.html?tab=2#top";

void BM_CopyIntoString(benchmark::State& state, std::string_view input) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(input.data());
    std::string copy(input);
    benchmark::DoNotOptimize(copy);
  }
}

void BM_UrlParse(benchmark::State& state, std::string_view input) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(input.data());
    auto url = Url::parse(input);
    benchmark::DoNotOptimize(url);
    if (!url) {
      state.SkipWithError("the address did not parse");
      break;
    }
  }
}

BENCHMARK_CAPTURE(BM_CopyIntoString, short_origin, kShortOrigin);
BENCHMARK_CAPTURE(BM_UrlParse, short_origin, kShortOrigin);
BENCHMARK_CAPTURE(BM_CopyIntoString, page_address, kPageAddress);
BENCHMARK_CAPTURE(BM_UrlParse, page_address, kPageAddress);

}  // namespace
