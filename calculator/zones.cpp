// The zone integrals of one tilt angle, stored for the row and the results file, and
// the average gain of the antenna, computed once per run from the alpha 0 integrals.
#include "calculator/calculator.h"
#include "calculator/noise_model.h"

namespace calc {

void Calculator::zone_integrals(int16_t alpha) {
    const ZonePair zones = calc::zone_integrals(d_.integrand.data(), d_.row_integrals.data(), alpha);
    st(380);
    const uint32_t a = host_.array_index_check(static_cast<uint32_t>(alpha), ALPHA_ELEMENTS);
    d_.sky[a] = zones.sky;
    st(381);
    d_.earth[a] = zones.earth;
    st(382);
}

void Calculator::compute_average_gain() {
    zone_integrals(0);
    d_.average.sky_zones = static_cast<float>(d_.sky[0]);
    st(391);
    d_.average.earth_zones = static_cast<float>(d_.earth[0]);
    st(392);
    d_.average.avg_gain = average_gain(d_.average.sky_zones, d_.average.earth_zones);
    st(393);
    // An average gain of 0 (every gain far below -460 dBi) raises error 5 here, and
    // the trap ends the run before the menu.
    {
        const double ln_avg_gain = host_.log_checked(d_.average.avg_gain);
        const double ln_10 = host_.log_checked(10.0);
        d_.average.avg_gain_dbi = decibels(ln_avg_gain, ln_10);
    }
    st(loc::AVERAGE_GAIN_LOG);
    d_.average.t_loss = loss_temperature(d_.average.avg_gain);
    st(398);
    if (is_lossless(d_.average.avg_gain)) {
        d_.average.t_loss = 0;
        st(400);
    }
}

}  // namespace calc
