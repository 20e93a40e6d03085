// The results file: its name dialogue and its writer. The dialogue opens file
// number 2 for output; the writer fills it with the header block and one row per
// alpha of the last alpha range, and closes it.
#include "calculator/calculator.h"
#include "calculator/noise_model.h"

namespace calc {

namespace {

// The host file number of the results file: the dialogue opens it, and the writer prints to it and
// closes it. It differs from the table reader's number 1.
constexpr int32_t RESULTS_FILE = 2;

// A backslash is no special character: it separates folders, and a name that
// begins with one is the user's way to a folder of their own choice.
bool is_special_character(const Text& c) { return c == "." || c == ":" || c == "/"; }

}  // namespace

// Loops until a name is accepted. It returns only after opening the file; a failed input halts the
// program thread instead.
void Calculator::output_file_dialog() {
    for (;;) {
        line(" Please type name of file name for saving results to");
        st(900);
        item(" Enter name without extension: ");
        item(d_.quote);
        item(".txt");
        item(d_.quote);
        item(" will be added.");
        line_end();
        st(901);
        line(" Be careful if this file name + extension is already in use in your directory");
        st(902);
        line(" as it will be erased !");
        st(903);
        line_end();
        st(904);
        item(" Enter file name for Output");
        host_.print_string("? ", false);
        st(905);
        if (!host_.input_values(&d_.results_file_name, true)) host_.halt_program_thread();
        st(906);
        // An empty entry is refused first, so the character scan runs only on names with at least
        // one character.
        const auto length = static_cast<int16_t>(d_.results_file_name.size());
        Text refusal;
        if (length == 0) {
            refusal = " You did not set any file name";
        } else {
            bool special = false;
            // Positions are 1-based, and the scan stops at the first special character. For
            // "ant.v2" it stops at position 4, and the refusal is the same whichever character was
            // found.
            for (int16_t position = 1; position <= length && !special; ++position) {
                const Text c = host_.mid_string(d_.results_file_name, position, 1, true);
                st(907);
                special = is_special_character(c);
            }
            if (special) refusal = " No special characters like  .  :  /  allowed in file name!";
        }
        // An empty refusal means both checks passed.
        if (refusal.empty()) {
            line_end();
            st(908);
            // The extension is added only to an accepted name, so a refused entry must be typed
            // again in full; "dish" becomes "dish.txt".
            d_.results_file_name += ".txt";
            st(909);
            // Still open only after a refused write of the writer.
            host_.file_close(RESULTS_FILE, true);
            st(910);
            // The label is set before the open, so an error of the open reaches the trap with this
            // location.
            host_.set_location_label(label::RESULTS_FILE_OPEN);
            host_.file_open(d_.results_file_name, host::FileMode::Output, RESULTS_FILE);
            st(loc::RESULTS_FILE_OPEN);
            return;
        }
        // A refused name is shown in red with a wait for a key. Then the screen is cleared and the
        // whole prompt is printed again.
        report_input_error({refusal}, true);
        st(913);
        host_.cls_clear();
        st(914);
    }
}

// ---- the writer -------------------------------------------------------------------

void Calculator::write_results_file() {
    // Every piece goes to file 2. With end_line true the piece ends the current line; with false
    // the next piece stays on it.
    auto print = [this](const Text& piece, bool end_line) { host_.file_print(RESULTS_FILE, piece, end_line); };
    const Masks& m = d_.masks;

    // Header block: each label and its value form one line of the file, and the print("", true)
    // lines separate the groups.
    print("Program name           : ", false);
    st(940);
    print(PROGRAM_NAME, true);
    st(941);
    print("This output file name  : ", false);
    st(942);
    print(d_.results_file_name, true);
    st(943);
    print("Date (mm-dd-yyyy)      : ", false);
    st(944);
    print(host_.date_string(), true);
    st(945);
    print("Time (hh-mm-ss)        : ", false);
    st(946);
    print(host_.time_string(), true);
    st(947);
    print("", true);
    st(948);
    print("Sky   Temperature      : ", false);
    st(949);
    // The sky and earth temperatures are singles and use the single-precision formatter; the row
    // values further down are doubles.
    print(host_.print_using_single(m.temperature, d_.t_sky), false);
    st(950);
    print(" K", true);
    st(951);
    print("Earth Temperature      : ", false);
    st(952);
    print(host_.print_using_single(m.temperature, d_.t_earth), false);
    st(953);
    print(" K", true);
    st(954);
    print("", true);
    st(955);
    print("FF Table file name     : ", false);
    st(956);
    print(d_.table_file_name, true);
    st(957);
    print("", true);
    st(958);
    print("Max     Gain           : ", false);
    st(959);
    print(host_.print_using_single(m.max_gain, d_.max_gain), false);
    st(960);
    print(" dBi at phi = ", false);
    st(961);
    // Phi and theta are integers printed through the three-digit direction mask.
    print(host_.print_using_integer(m.direction, d_.max_gain_phi), false);
    st(962);
    print(" degree(s)   and theta = ", false);
    st(963);
    print(host_.print_using_integer(m.direction, d_.max_gain_theta), false);
    st(964);
    print(" degree(s)", true);
    st(965);
    // The 34 spaces indent the line that relates phi and theta to the EZNEC azimuth and elevation.
    print(host_.space_string(34), false);
    st(966);
    print("with phi = EZNEC ", false);
    st(967);
    print(d_.quote, false);
    st(968);
    print("azimuth", false);
    st(969);
    print(d_.quote, false);
    st(970);
    print(" and theta =  90 - EZNEC ", false);
    st(971);
    print(d_.quote, false);
    st(972);
    print("elevation", false);
    st(973);
    print(d_.quote, false);
    st(974);
    print(" (deg.)", true);
    st(975);
    print("", true);
    st(976);
    print("Average Gain (Avg_Gain): ", false);
    st(977);
    print(host_.print_using_double(m.avg_gain_file, d_.average.avg_gain), false);
    st(978);
    print(" (/) = ", false);
    st(979);
    print(host_.print_using_double(m.avg_gain_dbi_file, d_.average.avg_gain_dbi), false);
    st(980);
    // Both numbers stay unrounded; only the ending tells that the table counts as lossless.
    print(is_lossless(d_.average.avg_gain) ? " dBi, rounded to 1 (0 dBi)!" : " dBi", true);
    st(981);
    print("", true);
    st(982);
    print("Sky   zones            : ", false);
    st(983);
    print(host_.print_using_single(m.zones, d_.average.sky_zones), true);
    st(984);
    print("Earth zones            : ", false);
    st(985);
    print(host_.print_using_single(m.zones, d_.average.earth_zones), true);
    st(986);
    print("Total zone             : ", false);
    st(987);
    // Both zone counts are singles. Their sum is taken in long double and rounded to single once,
    // then printed with the same zones mask as the two parts.
    const auto total_zones =
        static_cast<float>(static_cast<long double>(d_.average.sky_zones) + d_.average.earth_zones);
    st(988);
    print(host_.print_using_single(m.zones, total_zones), true);
    st(989);
    print("", true);
    st(990);
    // Column headings for the rows below; the loop prints the values in the same order.
    print("alpha  T_pattern  T_loss   T_tot      G/T       Sky     Earth     Total   Local_Avg_Gain  "
          "LAG/Avg_Gain  alpha",
          true);
    st(991);
    print(" deg.          K       K       K       dB     zones     zones      zone            (LAG)      "
          "           deg.",
          true);
    st(992);

    // The rows cover the range last chosen in the menu. For example, first 0, last 90 and step 10
    // give ten rows, 0 to 90.
    const int16_t first = d_.range.first;
    const int16_t last = d_.range.last;
    const int16_t step = d_.range.step;
    st(993);
    // d_.alpha itself is the loop variable, so after the loop it holds the first value past last
    // (100 in that example).
    for (d_.alpha = first; d_.alpha <= last; d_.alpha = static_cast<int16_t>(d_.alpha + step)) {
        // An alpha of 92 or more raises the subscript error, and the check then returns 0.
        const uint32_t a = host_.array_index_check(static_cast<uint32_t>(d_.alpha), ALPHA_ELEMENTS);
        // The total zone, the local average gain and its percentage of the average gain are
        // derived here for each row and are not stored.
        const ZoneColumns z = zone_columns(d_.sky[a], d_.earth[a], d_.average.avg_gain);
        st(994);
        print(host_.space_string(3), false);
        st(995);
        print(host_.print_using_integer(m.alpha, d_.alpha), false);
        st(996);
        print(host_.space_string(4), false);
        st(997);
        // T_pattern, T_tot and G/T come from the arrays that result_row fills. T_loss is one value
        // for the whole run, repeated on every row.
        print(host_.print_using_double(m.temperature, d_.t_pattern[a]), false);
        st(998);
        print(host_.space_string(2), false);
        st(999);
        print(host_.print_using_double(m.t_loss, d_.average.t_loss), false);
        st(1000);
        print(host_.space_string(1), false);
        st(1001);
        print(host_.print_using_double(m.temperature, d_.t_total[a]), false);
        st(1002);
        print(host_.space_string(2), false);
        st(1003);
        print(host_.print_using_double(m.g_over_t, d_.g_over_t[a]), false);
        st(1004);
        print(host_.space_string(2), false);
        st(1005);
        print(host_.print_using_double(m.zones, d_.sky[a]), false);
        st(1006);
        print(host_.space_string(2), false);
        st(1007);
        print(host_.print_using_double(m.zones, d_.earth[a]), false);
        st(1008);
        print(host_.space_string(2), false);
        st(1009);
        print(host_.print_using_double(m.zones, z.total_zone), false);
        st(1010);
        print(host_.space_string(10), false);
        st(1011);
        print(host_.print_using_double(m.avg_gain_file, z.local_avg_gain), false);
        st(1012);
        print(host_.space_string(5), false);
        st(1013);
        print(host_.print_using_double(m.lag_percent, z.lag_percent), false);
        st(1014);
        print(" %", false);
        st(1015);
        print(host_.space_string(5), false);
        st(1016);
        // The alpha is printed again at the end of the row, and this last piece ends the line.
        print(host_.print_using_integer(m.alpha, d_.alpha), true);
        st(1017);
    }
    // Closing after the last row finishes the file.
    host_.file_close(RESULTS_FILE, true);
    st(1020);
}

}  // namespace calc
