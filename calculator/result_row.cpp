// One alpha's noise temperatures and G/T, stored for the results file and printed
// as a row of the result page.
#include "calculator/calculator.h"
#include "calculator/noise_model.h"

namespace calc {

namespace {
constexpr int16_t HIGHLIGHTED_ALPHA = 30;
}

void Calculator::result_row(int16_t alpha) {
    const uint32_t a = host_.array_index_check(static_cast<uint32_t>(alpha), ALPHA_ELEMENTS);
    st(790);
    const NoiseTemperatures noise =
        noise_temperatures(d_.sky[a], d_.earth[a], d_.t_sky, d_.t_earth, d_.average.avg_gain);
    d_.t_pattern[a] = noise.t_pattern;
    st(792);
    d_.t_total[a] = noise.t_total;
    st(794);
    {
        // A T_total of 0 (lossless antenna, both temperatures 0) raises error 5 here,
        // before anything of the row is printed.
        const double ln_t_total = host_.log_checked(d_.t_total[a]);
        const double ln_10 = host_.log_checked(10.0);
        d_.g_over_t[a] = g_over_t(d_.max_gain, ln_t_total, ln_10);
    }
    st(loc::RESULT_ROW_LOG);

    if (alpha == HIGHLIGHTED_ALPHA) {
        host_.color_set(12);
        st(811);
    }
    item(host_.space_string(6));
    st(812);
    host_.print_string(host_.print_using_integer(d_.masks.alpha, static_cast<int64_t>(alpha)), false);
    st(813);
    item(host_.space_string(10));
    st(814);
    host_.print_string(host_.print_using_double(d_.masks.temperature, d_.t_pattern[a]), false);
    st(815);
    item(host_.space_string(7));
    st(816);
    host_.print_string(host_.print_using_double(d_.masks.t_loss, d_.average.t_loss), false);
    st(817);
    item(host_.space_string(8));
    st(818);
    host_.print_string(host_.print_using_double(d_.masks.temperature, d_.t_total[a]), false);
    st(819);
    item(host_.space_string(8));
    st(820);
    host_.print_string(host_.print_using_double(d_.masks.g_over_t, d_.g_over_t[a]), true);
    st(821);
    host_.color_set(14);
    st(822);
}

}  // namespace calc
