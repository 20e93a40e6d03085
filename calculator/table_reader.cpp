// The far-field table reader: a first pass that checks the 1-degree resolution on
// lines 13 and 14, and a second pass that reads the 65,341 gains, finds the maximum
// and fills the integrand grid. A read past the end of the file is not caught here:
// its error goes to the trap with the location label set before the read.
#include "calculator/calculator.h"
#include "calculator/gain_field.h"

namespace calc {

namespace {

constexpr int32_t TABLE_FILE = 1;
constexpr int32_t LINES_BEFORE_RESOLUTION = 12;
constexpr int32_t HEADER_LINES = 9;
constexpr int16_t LAST_THETA = 180;
constexpr int16_t LAST_PHI = 360;
constexpr int32_t HORIZON_ELEMENT = 91;  // phi 0, theta 90
constexpr float MAX_GAIN_START = -1000.0f;
constexpr int32_t REPAIRED_COMMA_A = 5;
constexpr int32_t REPAIRED_COMMA_B = 8;

}  // namespace

void Calculator::read_far_field_table() {
    // A file left open by an interrupted earlier pass is closed here.
    host_.file_close(TABLE_FILE, true);
    st(272);
    host_.set_location_label(label::TABLE_OPEN);
    st(273);
    check_table_resolution();
    host_.window_title_set(host_.string_concat(
        host_.string_concat(host_.string_concat(PROGRAM_SHORT_NAME, host_.space_string(9)), "FFTab: "),
        d_.table_file_name));
    st(275);
    host_.delay_seconds(2.0);
    st(276);
    load_far_field_table();
    d_.alpha = 0;
    st(277);
}

void Calculator::check_table_resolution() {
    host_.file_open(d_.table_file_name, host::FileMode::Input, TABLE_FILE);
    st(loc::TABLE_FIRST_OPEN);
    Text text_line;
    for (int32_t i = 1; i <= LINES_BEFORE_RESOLUTION; ++i) {
        host_.file_line_input(TABLE_FILE, text_line);
        host_.file_input_done();
        st(loc::TABLE_SKIP_12_LINES);
    }
    host_.file_line_input(TABLE_FILE, text_line);
    host_.file_input_done();
    st(loc::TABLE_READ_LINE_13);
    const float first_azimuth = static_cast<float>(host_.val_parse(host_.left_string(text_line, 3)));
    st(285);
    host_.file_line_input(TABLE_FILE, text_line);
    host_.file_input_done();
    st(loc::TABLE_READ_LINE_14);
    const float second_azimuth = static_cast<float>(host_.val_parse(host_.left_string(text_line, 3)));
    st(288);
    // The difference of the two singles is not rounded; NaN is not 1.
    const long double step = static_cast<long double>(second_azimuth) - static_cast<long double>(first_azimuth);
    if (!(step == 1.0L)) {
        report_fatal_table_error({" The FF Table must be of 1 deg. resolution but is not!"});
    }
    host_.file_close(TABLE_FILE, true);
    st(290);
}

void Calculator::load_far_field_table() {
    host_.file_open(d_.table_file_name, host::FileMode::Input, TABLE_FILE);
    st(loc::TABLE_SECOND_OPEN);
    Text text_line;
    text_line.reserve(256);
    for (int32_t i = 1; i <= HEADER_LINES; ++i) {
        host_.file_line_input(TABLE_FILE, text_line);
        host_.file_input_done();
        st(308);
    }
    line_end();
    st(310);
    line(" Extracting the 65,341 Tot_dB values from the FF Table,");
    st(311);
    line(" looking at any possible comma and computing");
    st(312);
    line(" the 65,341 elements for the double integration,");
    st(313);
    line(" please, wait ...");
    st(314);
    d_.max_gain = MAX_GAIN_START;
    st(316);

    const Text comma = ",";
    Text field;
    for (int16_t theta = LAST_THETA; theta >= 0; --theta) {
        host_.set_location_label(label::BLOCK_HEADER_1);
        st(318);
        host_.file_line_input(TABLE_FILE, text_line);
        host_.file_input_done();
        st(319);
        host_.set_location_label(label::BLOCK_HEADER_2);
        st(320);
        host_.file_line_input(TABLE_FILE, text_line);
        host_.file_input_done();
        st(321);
        host_.set_location_label(label::BLOCK_HEADER_3);
        st(322);
        host_.file_line_input(TABLE_FILE, text_line);
        host_.file_input_done();
        st(323);
        for (int16_t phi = 0; phi <= LAST_PHI; ++phi) {
            host_.set_location_label(label::DATA_LINE);
            st(325);
            host_.file_line_input(TABLE_FILE, text_line);
            host_.file_input_done();
            st(326);
            field = host_.mid_string(text_line, GAIN_FIELD_COLUMN, GAIN_FIELD_WIDTH, true);
            st(327);
            const int16_t comma_position = static_cast<int16_t>(host_.instr_find(1, field, comma, false));
            st(328);
            if ((comma_position == REPAIRED_COMMA_A || comma_position == REPAIRED_COMMA_B) && theta == LAST_THETA &&
                phi == 0) {
                line_end();
                st(329);
                host_.color_set(9);
                st(330);
                line(" Replacing commas by dots, please wait a little more!");
                st(331);
                host_.color_set(7);
                st(332);
                line_end();
                st(333);
            }
            field = repair_decimal_comma(field);
            st(334);
            const int32_t k = phi * THETA_LINES + theta + 1;
            st(335);
            double& gain = d_.far_field[host_.array_index_check(static_cast<uint32_t>(k), GRID_ELEMENTS)];
            gain = static_cast<double>(host_.val_parse(field));
            st(336);
            // Strictly greater in single precision: of equal gains the first read keeps
            // the maximum, and NaN never takes it.
            const float gain_single = static_cast<float>(gain);
            if (gain_single > d_.max_gain) {
                d_.max_gain = gain_single;
                st(337);
                d_.max_gain_phi = phi;
                st(338);
                d_.max_gain_theta = theta;
                st(339);
            }
            d_.integrand[host_.array_index_check(static_cast<uint32_t>(k), GRID_ELEMENTS)] =
                integrand_element(gain, theta);
            st(340);
        }
    }
    if (host_.string_not_equal(host_.left_string(text_line, 3), "360") != 0) {
        report_fatal_table_error(table_format_message());
    }
    // Horizon rule: a maximum equal to the gain at azimuth 0 on the horizon is reported
    // on the horizon, whatever theta the search found.
    if (static_cast<float>(d_.far_field[host_.array_index_check(HORIZON_ELEMENT, GRID_ELEMENTS)]) ==
        d_.max_gain) {
        d_.max_gain_theta = 90;
        st(345);
    }
    host_.file_close(TABLE_FILE, true);
    st(347);
}

}  // namespace calc
