#pragma once
// Every value of one run: created once, zero-filled, kept until the process ends.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/integration.h"

namespace calc {

using Text = std::string;

struct AverageGain {
    float sky_zones = 0;    // alpha 0 sky integral, rounded to single
    float earth_zones = 0;  // alpha 0 earth integral, rounded to single
    double avg_gain = 0;
    double avg_gain_dbi = 0;
    double t_loss = 0;
};

struct AlphaRange {
    int16_t first = 0;
    int16_t last = 0;
    int16_t step = 0;
};

inline constexpr int32_t ALPHA_ELEMENTS = 92;  // alpha 0..90 used

// The twelve picture masks, fixed for the run.
struct Masks {
    Text avg_gain_dbi_screen;  // "+#.##"
    Text avg_gain_screen;      // "#.###"
    Text avg_gain_dbi_file;    // "+#.###"
    Text avg_gain_file;        // "#.#####"
    Text alpha;                // "##"
    Text max_gain;             // "+##.##"
    Text g_over_t;             // "+##.###"
    Text zones;                // "##.#####"
    Text direction;            // "###"
    Text t_loss;               // "###.##"
    Text lag_percent;          // "###.###"
    Text temperature;          // "####.##"
};

struct RunData {
    std::vector<double> far_field = std::vector<double>(GRID_ELEMENTS, 0.0);
    std::vector<double> integrand = std::vector<double>(GRID_ELEMENTS, 0.0);
    std::array<double, ROW_INTEGRAL_ELEMENTS> row_integrals{};
    std::array<double, ALPHA_ELEMENTS> sky{};    // ZoneIntegrals
    std::array<double, ALPHA_ELEMENTS> earth{};
    std::array<double, ALPHA_ELEMENTS> t_pattern{};  // ResultRow
    std::array<double, ALPHA_ELEMENTS> t_total{};
    std::array<double, ALPHA_ELEMENTS> g_over_t{};

    float t_sky = 0;
    float t_earth = 0;
    Text table_file_name;
    float max_gain = 0;
    int16_t max_gain_phi = 0;
    int16_t max_gain_theta = 0;
    AverageGain average;

    int16_t alpha = 0;
    int16_t alpha_mode = 0;
    AlphaRange range;
    int16_t first_alpha = 0;
    int16_t last_alpha = 0;
    int16_t page_index = 0;
    Text yes_no_answer;
    Text results_file_name;
    Text key_text;

    Masks masks;
    Text quote;  // the double-quote character, built at start
};

}  // namespace calc
