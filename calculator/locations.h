#pragma once
// Location numbers: every statement of the calculator carries one; the host records
// the number of the statement that raised a run-time error, and the generic error
// report shows it. These are the ones a user can see; the others are local.
#include <cstdint>

namespace calc::loc {

inline constexpr int32_t ARM_TRAP = 114;
inline constexpr int32_t TABLE_FIRST_OPEN = 279;
inline constexpr int32_t TABLE_SKIP_12_LINES = 282;
inline constexpr int32_t TABLE_READ_LINE_13 = 284;
inline constexpr int32_t TABLE_READ_LINE_14 = 287;
inline constexpr int32_t TABLE_SECOND_OPEN = 306;
inline constexpr int32_t AVERAGE_GAIN_LOG = 397;
inline constexpr int32_t RESULT_ROW_LOG = 809;
inline constexpr int32_t RESULTS_FILE_OPEN = 912;
inline constexpr int32_t LAST_STATEMENT = 1096;

}  // namespace calc::loc

// The location labels the error trap tests.
namespace calc::label {
inline constexpr double RESULTS_FILE_OPEN = 10;
inline constexpr double TABLE_OPEN = 20;
inline constexpr double BLOCK_HEADER_1 = 100;
inline constexpr double BLOCK_HEADER_2 = 110;
inline constexpr double BLOCK_HEADER_3 = 120;
inline constexpr double DATA_LINE = 130;
}  // namespace calc::label
