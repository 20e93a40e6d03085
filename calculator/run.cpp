// The run frame: the start of the run, the road with its re-entry points, the trap
// entry, and the dialogue procedures that every part of the dialogue shares.
#include "calculator/calculator.h"

#include <new>

namespace calc {

namespace {

// Expressions of the run are evaluated with a 64-bit mantissa. On x86-64 the x87
// unit (long double) already defaults to it; set it anyway, so a host or library
// that lowered the precision control cannot change a printed digit.
void use_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
    uint16_t cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<uint16_t>((cw & ~0x0300u) | 0x0300u);  // precision control: 64-bit mantissa
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

}  // namespace

Calculator::Calculator(host::Host& host) : host_(host) {}

void Calculator::main_program() {
    try {
        use_extended_precision();
        start_of_run();
        ReentryPoint from = ReentryPoint::SkyTemperature;
        for (;;) {
            try {
                road(from);
            } catch (const host::TrapEntry&) {
                from = error_trap();
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory that cannot be had (a table line of gigabytes, say) is the host's
        // critical error: its box, then the end of the process. The unwinding has
        // already given back what the failed statement held, so the box can be shown.
        host_.raise_error(host::ERR_OUT_OF_MEMORY);
    }
    host_.halt_program_thread();  // not reached: the critical error ends the run
}

void Calculator::start_of_run() {
    host_.arm_trap();
    st(loc::ARM_TRAP);
    d_.masks = Masks{"+#.##", "#.###", "+#.###", "#.#####", "##",  "+##.##",
                     "+##.###", "##.#####", "###", "###.##", "###.###", "####.##"};
    st(116);
    d_.quote = host_.chr_string(34);
    st(117);
    host_.cls_clear();
    st(118);
    host_.window_title_set(PROGRAM_TITLE);
    st(119);
    host_.delay_seconds(2.0);
    st(120);
    host_.color_set(14);
    st(121);
    line(" Orvane_lite_V1-56");
    st(122);
    host_.color_set(7);
    st(123);
    line(" Computation of G/T from Far Field Table by Brask with Morvel, vers. 1.56");
    st(124);
    line_end();
    st(125);
}

void Calculator::road(ReentryPoint from) {
    switch (from) {
        case ReentryPoint::SkyTemperature:
            ask_sky_temperature();
            ask_earth_temperature();
            [[fallthrough]];
        case ReentryPoint::TableFileName:
            ask_table_file_name();
            read_far_field_table();
            compute_average_gain();
            do {
                alpha_menu();
            } while (ask_another_range());
            ask_save_results();
        case ReentryPoint::OutputFileDialog:
            save_and_end();
    }
    save_and_end();  // not reached: every case above ends the run
}

void Calculator::save_and_end() {
    output_file_dialog();
    write_results_file();
    end_immediately();
}

// ---- printing -------------------------------------------------------------------

void Calculator::item(const Text& text) {
    host_.print_make_fit(text);
    host_.print_string(text, false);
}

void Calculator::line_end() { host_.print_string("", true); }

void Calculator::line(const Text& text) {
    item(text);
    line_end();
}

// ---- shared dialogue procedures ------------------------------------------------

void Calculator::wait_for_key() {
    d_.key_text.clear();
    st(140);
    while (d_.key_text.empty()) {
        d_.key_text = host_.inkey_read();
        st(142);
    }
}

void Calculator::report_input_error(const std::vector<Text>& message, bool leading_blank_line) {
    host_.beep_tone();
    st(150);
    if (leading_blank_line) {
        line_end();
        st(151);
    }
    host_.color_set(12);
    st(152);
    for (const Text& piece : message) {
        item(piece);
        st(153);
    }
    line_end();
    st(154);
    host_.color_set(7);
    st(155);
    line_end();
    st(156);
    host_.color_set(9);
    st(157);
    item(" Press any key to continue!");
    st(158);
    host_.color_set(7);
    st(159);
    wait_for_key();
    st(160);
}

void Calculator::report_range_error(const Text& message) {
    host_.beep_tone();
    st(165);
    host_.color_set(12);
    st(166);
    line(message);
    st(167);
    host_.color_set(7);
    st(168);
    line_end();
    st(169);
}

void Calculator::report_fatal_table_error(const std::vector<Text>& lines) {
    host_.beep_tone();
    st(172);
    line_end();
    st(173);
    host_.color_set(12);
    st(174);
    for (const Text& message_line : lines) {
        line(message_line);
        st(175);
    }
    line_end();
    st(176);
    host_.color_set(9);
    st(177);
    line(" Please close the program window ...");
    st(178);
    host_.color_set(7);
    st(179);
    host_.end_program();
}

void Calculator::end_immediately() {
    host_.exit_requested.store(true);
    st(185);
    host_.halt_program_thread();
}

}  // namespace calc
