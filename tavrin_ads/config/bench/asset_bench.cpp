// Cost of serving the embedded UI: decompressing the largest file (the main script, on the
// path to first paint) and every file once (the most a first load can ask for).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "tavrin_config/config.hpp"

namespace {

// Ranks entries by compressed size, not served size, so the file chosen is the one with the most
// compressed data to decompress; on ties max_element keeps the first.
const window_shell::EmbeddedAsset& largest() {
    const auto& entries = tavrin::config::embedded_assets().entries;
    return *std::max_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.brotli.size() < b.brotli.size();
    });
}

// Each iteration looks up and decompresses the same path; bytes sums the served sizes over all
// iterations, so the reported rate is decompressed output per second.
void serve_largest(benchmark::State& state) {
    const auto& asset = largest();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto served = tavrin::config::find_asset(asset.path);
        if (!served) {
            // A failed lookup stops the whole benchmark with the shell's error text instead of
            // timing the error path.
            state.SkipWithError(served.error().c_str());
            return;
        }
        bytes += static_cast<std::int64_t>(served->bytes.size());
        // Keeps the decompressed buffer observable so the lookup and decompression cannot be
        // optimised away.
        benchmark::DoNotOptimize(served->bytes.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetLabel(std::string(asset.path));
    state.counters["compressed_bytes"] = static_cast<double>(asset.brotli.size());
}
BENCHMARK(serve_largest)->Unit(benchmark::kMillisecond);

void serve_all(benchmark::State& state) {
    const auto& entries = tavrin::config::embedded_assets().entries;
    std::int64_t raw = 0;
    std::int64_t compressed = 0;
    for (auto _ : state) {
        // Reset each pass, so after the loop raw and compressed hold one pass's totals, not a
        // running sum.
        raw = 0;
        compressed = 0;
        for (const auto& asset : entries) {
            auto served = tavrin::config::find_asset(asset.path);
            if (!served) {
                state.SkipWithError(served.error().c_str());
                return;
            }
            raw += static_cast<std::int64_t>(served->bytes.size());
            compressed += static_cast<std::int64_t>(asset.brotli.size());
            benchmark::DoNotOptimize(served->bytes.data());
        }
    }
    // One pass's raw size times the pass count, e.g. 2,000,000 bytes over 50 iterations reports
    // 100,000,000 bytes processed.
    state.SetBytesProcessed(raw * static_cast<std::int64_t>(state.iterations()));
    state.counters["files"] = static_cast<double>(entries.size());
    state.counters["raw_bytes"] = static_cast<double>(raw);
    state.counters["compressed_bytes"] = static_cast<double>(compressed);
}
BENCHMARK(serve_all)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
