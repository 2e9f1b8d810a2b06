// StrFormat beside snprintf into a stack buffer, with the same format and arguments.

#include "framework/core/StringUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// All four benchmarks share this format, so both formatters parse the same conversions. Its
// arguments must be a C string, an int and a double, in that order.
constexpr const char* kShortFormat = "Resource '%s' not found in group %d (%.3f s)";

// The string is built on the first call and lives until the program ends, so a caller may keep the
// reference or its c_str() across iterations.
const std::string& LongPath()
{
    // 21 + 240 + 29 = 290 characters, which makes the formatted text 333 long and still well
    // inside the 2048-byte buffers of the snprintf rows.
    static const std::string path =
        "properties/localized/" + std::string(240, 'x') + "/SceneL1_background_layer.png";
    return path;
}

void BM_StrFormatShort(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text = Brio::StrFormat(kShortFormat, "TitleScreen.Logo", 42, 1.25);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StrFormatShort);

void BM_SnprintfShort(benchmark::State& state)
{
    for (auto _ : state) {
        char buffer[2048];
        const int length = std::snprintf(buffer, sizeof buffer, kShortFormat, "TitleScreen.Logo", 42, 1.25);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_SnprintfShort);

void BM_StrFormatLong(benchmark::State& state)
{
    // Fetched before the loop, so building the path is not timed.
    const char* path = LongPath().c_str();
    for (auto _ : state) {
        std::string text = Brio::StrFormat(kShortFormat, path, 42, 1.25);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StrFormatLong);

void BM_SnprintfLong(benchmark::State& state)
{
    const char* path = LongPath().c_str();
    for (auto _ : state) {
        char buffer[2048];
        const int length = std::snprintf(buffer, sizeof buffer, kShortFormat, path, 42, 1.25);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_SnprintfLong);

} // namespace
