// The two closing questions after the last result page: another alpha range, or
// save the results of the last one and end the run.
#include "calculator/calculator.h"

namespace calc {

namespace {

// Exact text comparison: "yes", " Y" or an empty answer are all refused.
bool is_yes(const Text& answer) { return answer == "Y" || answer == "y"; }
bool is_no(const Text& answer) { return answer == "N" || answer == "n"; }

// The caller's next step clears the screen, so the block needs no clear of its own.
void refuse_yes_no_answer(Calculator& calc) {
    const Text& q = calc.data().quote;
    calc.report_input_error({" Enter only ", q, "Y", q, " or ", q, "N", q, "!"}, false);
    calc.st(880);
}

}  // namespace

bool Calculator::ask_another_range() {
    for (;;) {
        host_.cls_clear();
        st(850);
        host_.color_set(7);
        st(851);
        item(" Enter another range of alpha for computation ");
        st(852);
        host_.color_set(15);
        st(853);
        item("(Y/N)");
        st(854);
        host_.color_set(7);
        st(855);
        line("?");
        st(856);
        line_end();
        st(857);
        item(" Enter # =>");
        st(858);
        host_.print_string("? ", false);
        st(859);
        if (!host_.input_values(&d_.yes_no_answer, true)) host_.halt_program_thread();
        st(860);
        if (is_yes(d_.yes_no_answer)) return true;
        if (is_no(d_.yes_no_answer)) return false;
        refuse_yes_no_answer(*this);
    }
}

void Calculator::ask_save_results() {
    for (;;) {
        host_.cls_clear();
        st(865);
        host_.color_set(7);
        st(866);
        item(" Save last alpha choice results ");
        st(867);
        host_.color_set(15);
        st(868);
        item("(Y/N)");
        st(869);
        host_.color_set(7);
        st(870);
        line("?");
        st(871);
        item(" ");
        item(d_.quote);
        item("N");
        item(d_.quote);
        item(" will close Orvane without any results saving!");
        line_end();
        st(872);
        line_end();
        st(873);
        item(" Enter # =>");
        st(874);
        host_.print_string("? ", false);
        st(875);
        if (!host_.input_values(&d_.yes_no_answer, true)) host_.halt_program_thread();
        st(876);
        if (is_yes(d_.yes_no_answer)) save_and_end();
        if (is_no(d_.yes_no_answer)) end_immediately();
        refuse_yes_no_answer(*this);
    }
}

}  // namespace calc
