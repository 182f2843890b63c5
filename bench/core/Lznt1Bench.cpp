// LZNT1 compression ratio and speed on a demo-like corpus: HLSL source,
// project JSON, PCM audio and all three mixed, for the product's encoder and,
// beside it, the earlier one (BM_Lznt1CompressBaseline). The counters report
// the stream's size over the input's ("ratio") and input bytes per second.
#include "core/Lznt1.h"
#include "core/Lznt1BaselineEncoder.h"

#include "support/Corpus.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kPartSize = 2 * 1024 * 1024;

const std::string& Corpus(int which) {
    static const std::string hlsl = bench_corpus::HlslText(kPartSize);
    static const std::string json = bench_corpus::JsonText(kPartSize);
    static const std::string pcm = bench_corpus::PcmAudio(kPartSize);
    static const std::string mixed = hlsl + json + pcm;
    switch (which) {
    case 0:
        return hlsl;
    case 1:
        return json;
    case 2:
        return pcm;
    default:
        return mixed;
    }
}

void NameCorpus(benchmark::State& state) {
    static const char* const kNames[] = {"hlsl", "json", "pcm", "mixed"};
    state.SetLabel(kNames[state.range(0)]);
}

void RunCompress(benchmark::State& state, void (*compress)(ByteSpan, ByteVector&)) {
    const std::string& input = Corpus(static_cast<int>(state.range(0)));
    ByteVector stream;
    for (auto _ : state) {
        compress(AsBytes(input), stream);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(input.size());
    NameCorpus(state);
}

void BM_Lznt1Compress(benchmark::State& state) { RunCompress(state, Lznt1Compress); }
BENCHMARK(BM_Lznt1Compress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Lznt1CompressBaseline(benchmark::State& state) { RunCompress(state, Lznt1CompressBaseline); }
BENCHMARK(BM_Lznt1CompressBaseline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Lznt1Decompress(benchmark::State& state) {
    const std::string& input = Corpus(static_cast<int>(state.range(0)));
    ByteVector stream;
    Lznt1Compress(AsBytes(input), stream);
    ByteVector output(input.size());
    for (auto _ : state) {
        const Lznt1DecodeResult result = Lznt1Decompress(stream, output);
        if (result.status != Lznt1Status::Ok || result.size != input.size()) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(input.size());
    NameCorpus(state);
}
BENCHMARK(BM_Lznt1Decompress)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
