#pragma once
// The G/T calculator: the whole dialogue on top of the host. One object per run;
// `main_program` runs on the calculator's thread and never returns (the run ends
// through the host: end_immediately, end_program, or the thread parked by a close).
//
// Location numbers rise in the order the statements are written, file by file:
//   run.cpp 114-189, prompts.cpp 190-270, table_reader.cpp 271-379,
//   average gain 380-419, page_summary.cpp 420-499, menu and pages 500-699,
//   own range and single alpha 700-789, result row 790-849, closing.cpp 850-899,
//   output_file_dialog 900-939, results-file writer 940-1039, error_trap.cpp 1040-1096.
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/locations.h"
#include "calculator/run_data.h"
#include "host/host.h"

namespace calc {

inline constexpr const char* PROGRAM_TITLE = "Orvane_lite v1.56: G/T computed with noise sphere rotation";
inline constexpr const char* PROGRAM_SHORT_NAME = "Orvane_lite v1.56";
inline constexpr const char* PROGRAM_NAME = "Orvane_lite_V1-56";
inline constexpr float TEMPERATURE_LIMIT_K = 10000.0f;
inline constexpr int16_t ROWS_PER_PAGE = 19;

// A table that ends too early or whose last line is wrong: the reader and the
// error trap show the same two lines.
inline std::vector<Text> table_format_message() {
    return {" The FF Table file is not in accordance with the right format",
            " (number of lines and/or content of lines)."};
}

// Where the road goes on after the error trap (or from the start).
enum class ReentryPoint { SkyTemperature, TableFileName, OutputFileDialog };

class Calculator {
public:
    explicit Calculator(host::Host& host);

    // The run. Never returns normally: host::ThreadHalted unwinds out of it.
    [[noreturn]] void main_program();

    RunData& data() { return d_; }
    const RunData& data() const { return d_; }

    // ---- run frame (run.cpp) --------------------------------------------------
    // The statement end: one flag test unless the host has flagged an event.
    void st(int32_t location_number) {
        if (host_.events_pending.load(std::memory_order_relaxed) != 0) host_.check_events(location_number);
    }
    void wait_for_key();
    // A message is one or more items printed on one line.
    void report_input_error(const std::vector<Text>& message, bool leading_blank_line);
    void report_range_error(const Text& message);
    [[noreturn]] void report_fatal_table_error(const std::vector<Text>& lines);
    [[noreturn]] void end_immediately();

    // Printing helpers: an item (fit test, then print without line end), a line end, a line.
    void item(const Text& text);
    void line_end();
    void line(const Text& text);  // an item and a line end

    // ---- prompts (prompts.cpp) -------------------------------------------------
    void ask_sky_temperature();
    void ask_earth_temperature();
    void ask_table_file_name();

    // ---- far-field table (table_reader.cpp) ---------------------------------------
    void read_far_field_table();
    void check_table_resolution();
    void load_far_field_table();

    // ---- integration and noise model (zones.cpp, result_row.cpp) ------------------
    void zone_integrals(int16_t alpha);
    void compute_average_gain();
    void result_row(int16_t alpha);

    // ---- pages (page_summary.cpp, pages.cpp, own_range.cpp) ------------------------
    void print_page_summary();
    void alpha_menu();
    void show_results_page(int16_t first, int16_t last, int16_t step, bool beep);
    void print_header_and_rows(int16_t first, int16_t last, int16_t step);
    void own_range_mode();
    void single_alpha_mode();

    // ---- closing (closing.cpp, results_file.cpp) ----------------------------------
    bool ask_another_range();
    [[noreturn]] void ask_save_results();
    void output_file_dialog();
    void write_results_file();

    // ---- error trap (error_trap.cpp) -------------------------------------------
    // Handles the error the host handed over; returns where the road resumes,
    // or ends the run.
    ReentryPoint error_trap();

private:
    void start_of_run();
    // The road from a re-entry point to the end of the run.
    [[noreturn]] void road(ReentryPoint from);
    // The save step from the results-file dialogue on (also the trap's resume point).
    [[noreturn]] void save_and_end();

    host::Host& host_;
    RunData d_;
};

}  // namespace calc
