// The beep's samples: shape, amplitude, period and where the tone is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/sound/tone.h"

namespace {

using host::sound::beep_tone_samples;

constexpr double F = 783.99;

std::vector<int> left_channel(const std::vector<int16_t>& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size(); i += 2) out.push_back(s[i]);
    return out;
}

// Positions (in samples, interpolated) where the wave passes 0 going up.
std::vector<double> upward_crossings(const std::vector<int>& m) {
    std::vector<double> out;
    for (size_t i = 1; i < m.size(); ++i)
        if (m[i - 1] < 0 && m[i] >= 0) out.push_back(static_cast<double>(i - 1) + (-m[i - 1]) / double(m[i] - m[i - 1]));
    return out;
}

class ToneAtRate : public ::testing::TestWithParam<int> {};

TEST_P(ToneAtRate, StereoPairsCarryTheSameSample) {
    const auto s = beep_tone_samples(GetParam());
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s.size() % 2, 0u);
    for (size_t i = 0; i < s.size(); i += 2) ASSERT_EQ(s[i], s[i + 1]) << "frame " << i / 2;
}

TEST_P(ToneAtRate, TriangleOfFullAmplitude) {
    const int rate = GetParam();
    const auto m = left_channel(beep_tone_samples(rate));
    // Between two samples a triangle of peak P moves by at most 4 P f / rate.
    const double step = 4.0 * 32767.0 * F / rate;
    EXPECT_EQ(m[0], 0);
    EXPECT_GT(m[1], 0) << "the wave starts going up";
    const int hi = *std::max_element(m.begin(), m.end());
    const int lo = *std::min_element(m.begin(), m.end());
    EXPECT_LE(hi, 32767);
    EXPECT_GE(lo, -32767);
    // The sample nearest a peak is at most half a step away from it.
    EXPECT_GE(hi, 32767 - step / 2 - 1);
    EXPECT_LE(lo, -32767 + step / 2 + 1);
    for (size_t i = 1; i < m.size(); ++i)
        ASSERT_LE(std::abs(m[i] - m[i - 1]), step + 1) << "a jump at frame " << i;
}

TEST_P(ToneAtRate, PeriodIsThatOf783_99Hz) {
    const int rate = GetParam();
    const auto c = upward_crossings(left_channel(beep_tone_samples(rate)));
    ASSERT_GE(c.size(), 100u);
    const double period = (c.back() - c.front()) / double(c.size() - 1);
    EXPECT_NEAR(rate / period, F, 0.05);
}

TEST_P(ToneAtRate, CutRightAfterTheLastUpwardZeroCrossing) {
    const int rate = GetParam();
    const auto m = left_channel(beep_tone_samples(rate));
    // 0.2 s holds 156.8 periods: the tone keeps 156 of them and ends on the
    // first sample at or past the 156th crossing.
    const double crossing = 156.0 * rate / F;
    const auto expected_frames = static_cast<size_t>(std::ceil(crossing)) + 1;
    EXPECT_EQ(m.size(), expected_frames);
    ASSERT_GE(m.size(), 2u);
    EXPECT_LT(m[m.size() - 2], 0);
    EXPECT_GE(m.back(), 0);
    EXPECT_NEAR(static_cast<double>(m.size()) / rate, 156.0 / F, 2.0 / rate);
}

INSTANTIATE_TEST_SUITE_P(Rates, ToneAtRate, ::testing::Values(8000, 22050, 44100, 48000, 96000));

TEST(Tone, KnownLengthsAtCommonRates) {
    // 156 periods of 783.99 Hz: 8775.11 samples at 44.1 kHz, 9551.15 at 48 kHz.
    EXPECT_EQ(beep_tone_samples(44100).size(), 2u * 8777);
    EXPECT_EQ(beep_tone_samples(48000).size(), 2u * 9553);
}

TEST(Tone, NoRateGivesNoSamples) {
    EXPECT_TRUE(beep_tone_samples(0).empty());
    EXPECT_TRUE(beep_tone_samples(-44100).empty());
}

}  // namespace
