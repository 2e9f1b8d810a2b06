// Mixing cost: one second of 44.1 kHz stereo output from 32 voices, mixed in the device's
// 1024-frame blocks. "core_share" is the CPU seconds spent per second of sound, that is the
// share of one core the mixer takes in real time. The peer is a bare loop that only scales
// and sums the same samples (no interpolation, no voice state).

#include "platform/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 32;
constexpr std::size_t kBlock = 1024;

std::vector<std::int16_t> Tone(int frames, double hz)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = 8000.0 * std::sin(2.0 * M_PI * hz * i / kRate);
        samples[2 * i] = static_cast<std::int16_t>(v);
        samples[2 * i + 1] = static_cast<std::int16_t>(-v);
    }
    return samples;
}

void SetCounters(benchmark::State& state)
{
    state.counters["core_share"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 32 looping stereo voices of two seconds each; with pitch, each plays at its own frequency.
void MixVoices(benchmark::State& state, bool pitched)
{
    auto mixer = platform::Mixer::Create(kRate);
    std::vector<std::shared_ptr<platform::SoundBuffer>> voices;
    for (int v = 0; v < kVoices; ++v) {
        const auto tone = Tone(2 * kRate, 200.0 + 37.0 * v);
        std::vector<std::uint8_t> bytes(tone.size() * 2);
        std::memcpy(bytes.data(), tone.data(), bytes.size());
        auto voice = mixer->CreateBuffer(platform::PcmFormat{2, kRate, 16}, std::move(bytes));
        voice->SetVolume(-100 * v);
        voice->SetPan(v * 300 - 4800);
        if (pitched) {
            voice->SetFrequency(static_cast<std::uint32_t>(kRate * std::pow(1.0594631, (v % 13) - 6)));
        }
        voice->Play(true);
        voices.push_back(voice);
    }
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (std::size_t done = 0; done < static_cast<std::size_t>(kRate); done += kBlock) {
            mixer->Mix(out.data(), std::min(kBlock, kRate - done));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

void BM_Mix32Voices(benchmark::State& state) { MixVoices(state, false); }
void BM_Mix32VoicesPitched(benchmark::State& state) { MixVoices(state, true); }

void BM_Peer_ScaleAndSum32(benchmark::State& state)
{
    std::vector<std::vector<std::int16_t>> sources;
    std::vector<float> gains;
    for (int v = 0; v < kVoices; ++v) {
        sources.push_back(Tone(2 * kRate, 200.0 + 37.0 * v));
        gains.push_back(platform::GainFromHundredthsDb(-100 * v));
    }
    std::vector<float> acc(kBlock * 2);
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (std::size_t done = 0; done < static_cast<std::size_t>(kRate); done += kBlock) {
            const std::size_t n = std::min(kBlock, kRate - done) * 2;
            std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
            for (int v = 0; v < kVoices; ++v) {
                const std::int16_t* src = sources[v].data() + done * 2;
                const float g = gains[v];
                for (std::size_t i = 0; i < n; ++i) {
                    acc[i] += src[i] * g;
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f)));
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

} // namespace

BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32VoicesPitched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ScaleAndSum32)->Unit(benchmark::kMillisecond);
