#pragma once
// The average gain, T_loss, the noise temperatures and G/T, with the roundings
// that users see. The logarithms come in as arguments, so the dialogue can take
// them from the host (which raises error 5 for x <= 0).
#include <cstdint>

namespace calc {

inline constexpr double LOSS_TEMPERATURE_K = 290.0;
inline constexpr float LOSSLESS_THRESHOLD = 0.999f;  // the single nearest 0.999

// The average gain rounded to single, strictly above LOSSLESS_THRESHOLD; NaN is not lossless.
bool is_lossless(double avg_gain);

// (sky_zones + earth_zones) / (4 pi): the sum of the singles rounded to double first.
double average_gain(float sky_zones, float earth_zones);

// 10 * ln(x) / ln(10): 10 * ln(x) rounded to double before the division.
double decibels(double ln_x, double ln_10);

// (1 / avg_gain - 1) * 290, rounded once; the caller applies the lossless rule.
double loss_temperature(double avg_gain);

struct NoiseTemperatures {
    double t_pattern = 0;
    double t_total = 0;
};
// T_pattern and T_total of one alpha from its sky and earth integrals (lossless rule included).
NoiseTemperatures noise_temperatures(double sky, double earth, float t_sky, float t_earth,
                                     double avg_gain);

// Max Gain - 10 * ln(T_total) / ln(10).
double g_over_t(float max_gain, double ln_t_total, double ln_10);

// The three derived columns of a results-file row.
struct ZoneColumns {
    double total_zone = 0;
    double local_avg_gain = 0;
    double lag_percent = 0;
};
ZoneColumns zone_columns(double sky, double earth, double avg_gain);

}  // namespace calc
