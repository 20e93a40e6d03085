#include "host/sound/tone.h"

#include <cmath>

namespace host::sound {

namespace {

// Triangle of period 1 in phase: 0 at phase 0, peak at 1/4, trough at 3/4.
double triangle(double phase) {
    if (phase < 0.25) return 4.0 * phase;
    if (phase < 0.75) return 2.0 - 4.0 * phase;
    return 4.0 * phase - 4.0;
}

}  // namespace

std::vector<int16_t> beep_tone_samples(int sample_rate_hz) {
    std::vector<int16_t> out;
    if (sample_rate_hz <= 0) return out;
    const auto frames = static_cast<long>(std::lround(BEEP_DURATION_S * sample_rate_hz));
    std::vector<int16_t> mono(static_cast<size_t>(frames));
    const double cycles_per_sample = BEEP_FREQUENCY_HZ / sample_rate_hz;
    for (long i = 0; i < frames; ++i) {
        // The phase from the sample number, not by accumulation, so no error builds up.
        const double t = static_cast<double>(i) * cycles_per_sample;
        const double phase = t - std::floor(t);
        mono[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(triangle(phase) * BEEP_PEAK));
    }
    // The last upward zero crossing: a negative sample followed by one >= 0.
    long keep = frames;
    for (long i = frames - 1; i >= 1; --i) {
        if (mono[static_cast<size_t>(i - 1)] < 0 && mono[static_cast<size_t>(i)] >= 0) {
            keep = i + 1;
            break;
        }
    }
    out.reserve(static_cast<size_t>(keep) * 2);
    for (long i = 0; i < keep; ++i) {
        out.push_back(mono[static_cast<size_t>(i)]);
        out.push_back(mono[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace host::sound
