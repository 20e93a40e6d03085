#pragma once
// The beep's samples: a triangle wave of full 16-bit amplitude, the same sample
// on both stereo channels, computed for the output device's own sample rate so
// that no resampling colours it.
#include <cstdint>
#include <vector>

namespace host::sound {

inline constexpr double BEEP_FREQUENCY_HZ = 783.99;
inline constexpr double BEEP_DURATION_S = 0.2;
inline constexpr int16_t BEEP_PEAK = 32767;

// Interleaved stereo frames (left, right, left, right, ...). The wave starts at 0
// going up and is cut right after its last upward zero crossing within the
// duration, so the tone ends on a whole period and does not click.
// A rate of 0 or less gives no samples.
std::vector<int16_t> beep_tone_samples(int sample_rate_hz);

}  // namespace host::sound
