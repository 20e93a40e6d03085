// The alpha menu, modes 1 and 2, and the result page that every mode shows. Rows are
// computed as they are printed: nothing is computed ahead or kept for a later page.
#include "calculator/calculator.h"

namespace calc {

namespace {

// One menu line: the text, then the digit between two d_.quote strings, then a comma unless it is
// the last choice.
struct MenuChoice {
    const char* text;
    const char* digit;
    bool comma;
};

// The digits printed here must match the case labels of the switch in alpha_menu.
constexpr MenuChoice MENU_CHOICES[] = {
    {"- for alpha 0 - 90 degr., step 5 deg.: type ", "1", true},
    {"- for alpha 0 - 90 degr., step 1 deg.: type ", "2", true},
    {"- for your own alpha value range     : type ", "3", true},
    {"- for a single alpha value           : type ", "4", false},
};

struct PageBounds {
    int16_t first;
    int16_t last;
};

// Mode 2's pages cover 0..90 with no gap or overlap: four pages of 19 rows and a final one of 15.
constexpr PageBounds STEP_1_PAGES[] = {{0, 18}, {19, 37}, {38, 56}, {57, 75}, {76, 90}};

}  // namespace

// Redraws the menu on a cleared screen until the answer is 1 to 4. Each valid choice returns after
// its last page, so one accepted answer ends the menu.
void Calculator::alpha_menu() {
    for (;;) {
        host_.cls_clear();
        st(500);
        host_.color_set(7);
        st(501);
        line(" Alpha is antenna tilting angle in degrees.");
        st(502);
        line(" Now enter range of alpha for computation:");
        st(503);
        for (const MenuChoice& choice : MENU_CHOICES) {
            item(host_.space_string(2));
            st(505);
            item(choice.text);
            st(506);
            item(d_.quote);
            st(507);
            item(choice.digit);
            st(508);
            item(d_.quote);
            st(509);
            if (choice.comma) {
                item(",");
                st(510);
            }
            line_end();
            st(511);
        }
        line_end();
        st(513);
        item(" Enter # =>");
        st(514);
        host_.print_string("? ", false);
        st(515);
        if (!host_.input_values(&d_.alpha_mode, true)) host_.halt_program_thread();
        st(516);

        // Any other number, 0 and negatives included, falls to the default case.
        switch (d_.alpha_mode) {
            case 1:
                d_.range = AlphaRange{0, 90, 5};
                st(520);
                // All 19 alphas, 0, 5, ..., 90, go on a single page without a beep.
                show_results_page(0, 90, 5, false);
                st(521);
                return;
            case 2:
                d_.range = AlphaRange{0, 90, 1};
                st(525);
                for (const PageBounds& page : STEP_1_PAGES) {
                    show_results_page(page.first, page.last, 1, true);
                    st(527);
                }
                return;
            case 3:
                own_range_mode();
                st(530);
                return;
            case 4:
                single_alpha_mode();
                st(532);
                return;
            default:
                report_input_error({" Enter only 1, 2, 3 or 4 for your choice!"}, true);
                st(535);
                break;  // the menu again, on a cleared screen
        }
    }
}

// Every mode comes here: clear, summary, header and rows, then the prompt. The normal colour is
// set again before the key wait, so the next output does not use the prompt colour.
void Calculator::show_results_page(int16_t first, int16_t last, int16_t step, bool beep) {
    host_.cls_clear();
    st(550);
    print_page_summary();
    print_header_and_rows(first, last, step);
    // Row 25 lies below the scrolling rows: the only place a page positions the cursor.
    host_.locate_cursor(25, 1);
    st(552);
    host_.color_set(9);
    st(553);
    item(" Press any key to continue!");
    st(554);
    if (beep) {
        host_.beep_tone();
        st(556);
    }
    host_.color_set(7);
    st(557);
    wait_for_key();
    st(558);
}

void Calculator::print_header_and_rows(int16_t first, int16_t last, int16_t step) {
    host_.color_set(14);
    st(570);
    item(" Alpha (deg.)");
    st(571);
    item(host_.space_string(2));
    st(572);
    item("T_pattern (K)");
    st(573);
    item(host_.space_string(3));
    st(574);
    item("T_loss (K)");
    st(575);
    item(host_.space_string(3));
    st(576);
    item("T_total (K)");
    st(577);
    item(host_.space_string(5));
    st(578);
    item("G/T (dB)");
    st(579);
    line_end();
    st(580);
    // The bounds are taken once; every row is computed right before it is printed.
    for (d_.alpha = first; d_.alpha <= last; d_.alpha = static_cast<int16_t>(d_.alpha + step)) {
        zone_integrals(d_.alpha);
        result_row(d_.alpha);
        st(583);
    }
}

}  // namespace calc
