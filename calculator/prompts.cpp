// The temperature and table-name prompts: each loops on its own question until the
// answer is usable, so a rejected answer never leaves the prompt.
#include "calculator/calculator.h"

namespace calc {

void Calculator::ask_sky_temperature() {
    for (;;) {
        item(" Enter   Sky Temperature (K)");
        st(190);
        host_.print_string("? ", false);
        st(191);
        if (!host_.input_values(&d_.t_sky, true)) host_.halt_program_thread();
        st(192);
        // The three tests are made on the stored single, in this order.
        if (d_.t_sky == 0.0f) {
            host_.color_set(9);
            st(193);
            line("         Sky Temperature (K)= 0");
            st(194);
            host_.color_set(7);
            st(195);
        }
        if (d_.t_sky < 0.0f) {
            report_input_error({" Sky temperature must be >= 0 K"}, true);
            st(197);
            host_.cls_clear();
            st(198);
            continue;
        }
        if (d_.t_sky >= TEMPERATURE_LIMIT_K) {
            report_input_error({" Sky temperature too high ... must be < 10,000 K"}, true);
            st(200);
            host_.cls_clear();
            st(201);
            continue;
        }
        return;
    }
}

void Calculator::ask_earth_temperature() {
    bool remind_sky = false;
    for (;;) {
        if (remind_sky) {
            // After a rejection the cleared screen tells which sky value stays in force.
            item("         Sky Temperature (K):");
            st(210);
            item(host_.string_concat(host_.str_from_single(d_.t_sky), host_.space_string(1)));
            st(211);
            line_end();
            st(212);
        }
        item(" Enter Earth Temperature (K)");
        st(214);
        host_.print_string("? ", false);
        st(215);
        if (!host_.input_values(&d_.t_earth, true)) host_.halt_program_thread();
        st(216);
        if (d_.t_earth == 0.0f) {
            host_.color_set(9);
            st(217);
            line("       Earth Temperature (K)= 0");
            st(218);
            host_.color_set(7);
            st(219);
        }
        if (d_.t_earth < 0.0f) {
            report_input_error({" Earth temperature must be >= 0 K"}, true);
            st(221);
            host_.cls_clear();
            st(222);
            remind_sky = true;
            continue;
        }
        if (d_.t_earth >= TEMPERATURE_LIMIT_K) {
            report_input_error({" Earth temperature too high ... must be < 10,000 K"}, true);
            st(224);
            host_.cls_clear();
            st(225);
            remind_sky = true;
            continue;
        }
        line_end();
        st(227);
        return;
    }
}

void Calculator::ask_table_file_name() {
    for (;;) {
        item(" Enter FFTab's file name  _ _ _ .txt");
        st(240);
        host_.print_string("? ", false);
        st(241);
        if (!host_.input_values(&d_.table_file_name, true)) host_.halt_program_thread();
        st(242);
        // The name is kept exactly as typed; only an empty one is refused.
        const int16_t length = static_cast<int16_t>(d_.table_file_name.size());
        if (length == 0) {
            report_input_error({" You did not set any FFtab file name"}, true);
            st(244);
            host_.cls_clear();
            st(245);
            continue;
        }
        return;
    }
}

}  // namespace calc
