// The one error trap of the run. The host hands it every run-time error with its
// code and the location label in force; the trap either sends the user back to a
// prompt where another name can be typed, or ends the run.
#include "calculator/calculator.h"

namespace calc {

ReentryPoint Calculator::error_trap() {
    const int32_t code = host_.err_code();
    st(1040);
    const double where = host_.err_line();
    st(1041);

    // The results file (cases 1 to 3): the message follows the code, not the cause,
    // and the name dialogue starts again.
    auto back_to_output_file_dialog = [this](const std::vector<Text>& message) {
        report_input_error(message, false);
        st(1050);
        host_.cls_clear();
        st(1051);
        host_.resume_from_trap();
        st(1052);
        return ReentryPoint::OutputFileDialog;
    };
    // The table's name (cases 4 and 5): not found, denied or a missing folder read the same.
    auto back_to_table_file_name = [this]() {
        report_input_error({" The FF Table file has not been found!"}, true);
        st(1060);
        host_.cls_clear();
        st(1061);
        host_.resume_from_trap();
        st(1062);
        return ReentryPoint::TableFileName;
    };

    if (code == host::ERR_FILE_NOT_FOUND && where == label::RESULTS_FILE_OPEN) {
        return back_to_output_file_dialog({" No  <  >  ?  *  ", d_.quote, "  <ESC>  in the file name!"});
    }
    if (code == host::ERR_PERMISSION_DENIED && where == label::RESULTS_FILE_OPEN) {
        return back_to_output_file_dialog({" A file with the same name is already opened in another application!"});
    }
    if (code == host::ERR_PATH_NOT_FOUND && where == label::RESULTS_FILE_OPEN) {
        return back_to_output_file_dialog({" Filename exceeds 222 characters!"});
    }
    if (code == host::ERR_FILE_NOT_FOUND && where == label::TABLE_OPEN) {
        return back_to_table_file_name();
    }
    if ((code == host::ERR_PERMISSION_DENIED || code == host::ERR_PATH_NOT_FOUND) && where == label::TABLE_OPEN) {
        return back_to_table_file_name();
    }
    if (code == host::ERR_INPUT_PAST_END &&
        (where == label::BLOCK_HEADER_1 || where == label::BLOCK_HEADER_2 || where == label::BLOCK_HEADER_3 ||
         where == label::DATA_LINE)) {
        report_fatal_table_error(table_format_message());
    }

    // Everything else: the code and the location number, a key, and the run ends.
    // The numbers bypass the masks; both conversions put a blank before the digits.
    host_.color_set(12);
    st(1080);
    item("Error");
    st(1081);
    item(host_.str_from_ulong(static_cast<uint32_t>(code)) + " ");
    st(1082);
    item("at line");
    st(1083);
    item(host_.str_from_long(host_.error_source_line()) + " ");
    st(1084);
    line_end();
    st(1085);
    line_end();
    st(1086);
    host_.color_set(9);
    st(1087);
    item(" Press any key to close the windows!");
    st(1088);
    host_.color_set(7);
    st(1089);
    wait_for_key();
    st(loc::LAST_STATEMENT);
    end_immediately();
}

}  // namespace calc
