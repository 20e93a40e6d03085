// Menu choices 3 and 4: an own range of alphas in pages of 19 rows, and a single
// alpha. A rejected entry is answered at once under the prompt, without a key wait.
#include "calculator/calculator.h"

namespace calc {

// Asks for the first alpha, then the last, then shows the range with step 1 as consecutive pages,
// each ending with a beep and a key wait. A failed input read halts the thread instead of
// returning.
void Calculator::own_range_mode() {
    // The first alpha: 0 gets a hint before any range test.
    for (;;) {
        item(" Your choice for the first alpha value");
        st(700);
        host_.print_string("? ", false);
        st(701);
        if (!host_.input_values(&d_.first_alpha, true)) host_.halt_program_thread();
        st(702);
        if (d_.first_alpha == 0) {
            host_.color_set(9);
            st(704);
            line(" First alpha value = 0 deg.");
            st(705);
            host_.color_set(7);
            st(706);
            line_end();
            st(707);
            break;
        }
        // Only a non-zero first alpha reaches this test, so the accepted values are 0 (above) and
        // 1..89; 89 is the ceiling because the last alpha must be greater and at most 90.
        if (d_.first_alpha < 0 || d_.first_alpha > 89) {
            report_range_error(" First alpha value must be contained between 0 and 89 deg. inclusively!");
            st(709);
            continue;
        }
        line_end();
        st(711);
        break;
    }
    // The last alpha: the first keeps its value while this is asked again.
    for (;;) {
        item(" Your choice for the  last alpha value");
        st(715);
        host_.print_string("? ", false);
        st(716);
        if (!host_.input_values(&d_.last_alpha, true)) host_.halt_program_thread();
        st(717);
        // The order of the tests decides the message: with first 40, a last of 95 passes this test
        // and gets the 90-degree message, while a last of 30 gets this one.
        if (d_.last_alpha <= d_.first_alpha) {
            report_range_error(" Last alpha value must be greater than the first alpha value!");
            st(719);
            continue;
        }
        if (d_.last_alpha > 90) {
            report_range_error(" Maximum last alpha value is equal to 90 deg.!");
            st(721);
            continue;
        }
        break;
    }
    d_.range = AlphaRange{d_.first_alpha, d_.last_alpha, 1};
    st(725);
    d_.page_index = 0;
    st(726);
    for (;;) {
        // Pages of 19 rows. With first 10 and last 50: page 0 starts at 10 with 41 remaining and
        // shows 10..28; page 1 starts at 29 with 22 remaining and shows 29..47; page 2 shows
        // 48..50 and returns.
        const int32_t start = d_.first_alpha + ROWS_PER_PAGE * d_.page_index;
        const int32_t remaining = d_.last_alpha - start + 1;
        st(728);
        // Strictly greater: exactly 19 remaining rows fit on the final page, so no empty page
        // follows.
        if (remaining > ROWS_PER_PAGE) {
            show_results_page(static_cast<int16_t>(start), static_cast<int16_t>(start + ROWS_PER_PAGE - 1), 1,
                              true);
            st(730);
            d_.page_index = static_cast<int16_t>(d_.page_index + 1);
            st(731);
            continue;
        }
        show_results_page(static_cast<int16_t>(start), d_.last_alpha, 1, true);
        st(733);
        return;
    }
}

// Accepts 0..90 inclusive and shows that one alpha as a one-row page without a beep.
void Calculator::single_alpha_mode() {
    for (;;) {
        item(" Your choice for alpha");
        st(750);
        host_.print_string("? ", false);
        st(751);
        if (!host_.input_values(&d_.alpha, true)) host_.halt_program_thread();
        st(752);
        if (d_.alpha < 0 || d_.alpha > 90) {
            report_range_error(" Alpha must be between 0 to 90 degr. inclusively!");
            st(754);
            continue;
        }
        break;
    }
    d_.range = AlphaRange{d_.alpha, d_.alpha, 1};
    st(756);
    show_results_page(d_.alpha, d_.alpha, 1, false);
    st(757);
}

}  // namespace calc
