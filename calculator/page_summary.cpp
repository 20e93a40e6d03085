// The three summary lines at the top of every result page.
#include "calculator/calculator.h"
#include "calculator/noise_model.h"

namespace calc {

void Calculator::print_page_summary() {
    // The whole summary, with the first line's ending; `base` keeps the location
    // numbers of the two printings apart.
    auto summary = [this](const char* ending, int32_t base) {
        host_.color_set(15);
        st(base + 1);
        item(" Average Gain = ");
        st(base + 2);
        host_.print_string(host_.print_using_double(d_.masks.avg_gain_screen, d_.average.avg_gain), false);
        st(base + 3);
        item(" (/) = ");
        st(base + 4);
        host_.print_string(host_.print_using_double(d_.masks.avg_gain_dbi_screen, d_.average.avg_gain_dbi), false);
        st(base + 5);
        line(ending);
        st(base + 6);
        item(" Max Gain = ");
        st(base + 7);
        host_.print_string(host_.print_using_single(d_.masks.max_gain, d_.max_gain), false);
        st(base + 8);
        item(" dBi at azimuth = ");
        st(base + 9);
        host_.print_string(host_.print_using_integer(d_.masks.direction, d_.max_gain_phi), false);
        st(base + 10);
        item(" degree(s) and elevation = ");
        st(base + 11);
        const int32_t elevation = 90 - static_cast<int32_t>(d_.max_gain_theta);
        host_.print_string(host_.print_using_integer(d_.masks.direction, elevation), false);
        st(base + 12);
        line(" degree(s)");
        st(base + 13);
        host_.color_set(9);
        st(base + 14);
        item(host_.space_string(1));
        st(base + 15);
        item(" T_sky = ");
        st(base + 16);
        host_.print_string(host_.print_using_single(d_.masks.temperature, d_.t_sky), false);
        st(base + 17);
        item(" K");
        st(base + 18);
        item(host_.space_string(39));
        st(base + 19);
        item(" T_earth = ");
        st(base + 20);
        host_.print_string(host_.print_using_single(d_.masks.temperature, d_.t_earth), false);
        st(base + 21);
        line(" K");
        st(base + 22);
        host_.color_set(7);
        st(base + 23);
    };

    // Two separate tests, so an average gain that is not a number passes neither
    // and the page shows no summary at all.
    const float rounded = static_cast<float>(d_.average.avg_gain);
    if (rounded <= LOSSLESS_THRESHOLD) {
        summary(" dBi", 420);
    }
    if (is_lossless(d_.average.avg_gain)) {
        summary(" dBi, rounded to 1 (0 dBi)!", 450);
    }
}

}  // namespace calc
