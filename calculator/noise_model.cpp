// Average gain, loss temperature, noise temperatures and G/T. Each expression is
// evaluated in extended precision and rounded to double only where a stored value
// (or an intermediate that the original arithmetic stored) is rounded; the digits a
// user reads depend on those roundings.
#include "calculator/noise_model.h"

namespace calc {

namespace {

constexpr long double PI = 3.141592653589793;
constexpr long double FOUR_PI = 4.0L * PI;  // exact: a power of two times the double pi
constexpr long double T0 = LOSS_TEMPERATURE_K;

}  // namespace

bool is_lossless(double avg_gain) {
    // Compared as singles: the double just below the single 0.999f... rounds up to it
    // and is not lossless; NaN compares false.
    return static_cast<float>(avg_gain) > LOSSLESS_THRESHOLD;
}

double average_gain(float sky_zones, float earth_zones) {
    const double sum = static_cast<double>(static_cast<long double>(sky_zones) + earth_zones);
    return static_cast<double>(static_cast<long double>(sum) / FOUR_PI);
}

double decibels(double ln_x, double ln_10) {
    const double tenfold = static_cast<double>(10.0L * ln_x);
    return static_cast<double>(static_cast<long double>(tenfold) / ln_10);
}

double loss_temperature(double avg_gain) {
    return static_cast<double>((1.0L / static_cast<long double>(avg_gain) - 1.0L) * T0);
}

NoiseTemperatures noise_temperatures(double sky, double earth, float t_sky, float t_earth,
                                     double avg_gain) {
    const double p = static_cast<double>(static_cast<long double>(sky) * t_sky);
    const double n = static_cast<double>(static_cast<long double>(earth) * t_earth + p);
    NoiseTemperatures t;
    t.t_pattern = static_cast<double>(static_cast<long double>(n) / (static_cast<long double>(earth) + sky));
    t.t_total = static_cast<double>((static_cast<long double>(t.t_pattern) - T0) * avg_gain + T0);
    if (is_lossless(avg_gain)) t.t_total = t.t_pattern;
    return t;
}

double g_over_t(float max_gain, double ln_t_total, double ln_10) {
    const double tenfold = static_cast<double>(10.0L * ln_t_total);
    return static_cast<double>(static_cast<long double>(max_gain) - static_cast<long double>(tenfold) / ln_10);
}

ZoneColumns zone_columns(double sky, double earth, double avg_gain) {
    ZoneColumns c;
    c.total_zone = static_cast<double>(static_cast<long double>(sky) + earth);
    c.local_avg_gain = static_cast<double>(static_cast<long double>(c.total_zone) / FOUR_PI);
    c.lag_percent = static_cast<double>(static_cast<long double>(c.total_zone) / FOUR_PI / avg_gain * 100.0L);
    return c;
}

}  // namespace calc
