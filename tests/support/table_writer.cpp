// Far-field table fixtures. The layout mimics an antenna program's 3-D table export
// closely enough for the calculator's reader: the header texts are invented, only the
// line positions and the columns of the azimuth and the total gain matter.
#include "tests/support/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace support {

namespace {

constexpr int HEADER_LINES = 9;
constexpr int BLOCK_HEADER_LINES = 3;

const char* const FILE_HEADER[HEADER_LINES] = {
    "FAR FIELD TABLE - 3D PATTERN EXPORT",
    "Model: synthetic test pattern",
    "Frequency: 144.300 MHz",
    "Environment: free space",
    "Angular step: 1 deg.",
    "Gain reference: isotropic (dBi)",
    "Polarization: vertical + horizontal",
    "Azimuth 0 deg. = X axis",
    "----------------------------------------",
};

const char* const COLUMN_TITLES = "Deg       V dB       H dB    Tot dB    Ax Ratio";

void use_decimal_comma(std::string& s) { std::replace(s.begin(), s.end(), '.', ','); }

// Clamped so that a component gain always fills exactly its 11 columns.
double clamp_component(double dbi) {
    if (!(dbi == dbi)) return -999.99;  // NaN
    return std::clamp(dbi, -999.99, 9999.99);
}

void append_line(std::string& out, const std::string& text, const TableOptions& o) {
    out += text;
    out += o.line_end;
}

std::string elevation_title(int elevation) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Elevation angle = %d deg.", elevation);
    return buf;
}

// All lines of the table in order, before cutting, padding and the last-line swap,
// generated lazily so a cut table does not pay for the lines it drops.
class LineSource {
public:
    LineSource(const GainFunction& gain, const TableOptions& o) : gain_(gain), o_(o) {
        step_ = o.azimuth_step >= 1 ? o.azimuth_step : 1;
        azimuths_ = 360 / step_ + 1;
        elevations_ = 180 / step_ + 1;
        block_lines_ = BLOCK_HEADER_LINES + azimuths_;
    }

    int64_t natural_lines() const {
        return HEADER_LINES + static_cast<int64_t>(elevations_) * block_lines_;
    }

    // Line n (1-based, n <= natural_lines()).
    std::string line(int64_t n) const {
        if (n <= HEADER_LINES) return FILE_HEADER[n - 1];
        const int64_t in_body = n - HEADER_LINES - 1;
        const int block = static_cast<int>(in_body / block_lines_);
        const int pos = static_cast<int>(in_body % block_lines_);
        const int elevation = -90 + block * step_;
        if (pos == 0) return "";
        if (pos == 1) return elevation_title(elevation);
        if (pos == 2) return COLUMN_TITLES;
        const int azimuth = (pos - BLOCK_HEADER_LINES) * step_;
        return data_line(azimuth, gain_(azimuth, elevation), o_);
    }

private:
    const GainFunction& gain_;
    const TableOptions& o_;
    int step_ = 1;
    int azimuths_ = 361;
    int elevations_ = 181;
    int block_lines_ = 364;
};

}  // namespace

std::string data_line(int azimuth, double gain_dbi, const TableOptions& options) {
    // An even split of the total between the two polarizations: -3.01 dB each.
    const double component = clamp_component(gain_dbi - 3.0103);
    char head[64];
    std::snprintf(head, sizeof head, "%3d%11.2f%11.2f", azimuth, component, component);
    char gain[64];
    std::snprintf(gain, sizeof gain, "%10.*f", options.gain_decimals, gain_dbi);
    char tail[32];
    std::snprintf(tail, sizeof tail, "%12.2f", 0.0);  // axial ratio
    std::string line = std::string(head) + gain + tail;
    if (options.decimal_comma) use_decimal_comma(line);
    return line;
}

std::string far_field_table_text(const GainFunction& gain, const TableOptions& options) {
    const LineSource source(gain, options);
    const int64_t count = std::max<int64_t>(options.line_count, 0);
    const int64_t natural = source.natural_lines();
    std::string out;
    out.reserve(static_cast<size_t>(count) * (60 + options.line_end.size()));
    for (int64_t n = 1; n <= count; ++n) {
        if (n == TABLE_LINES && options.last_line) {
            append_line(out, *options.last_line, options);
        } else if (n <= natural) {
            append_line(out, source.line(n), options);
        } else {
            append_line(out, "* line " + std::to_string(n) + " after the table", options);
        }
    }
    return out;
}

bool write_far_field_table(const std::string& path, const GainFunction& gain,
                           const TableOptions& options) {
    const std::string text = far_field_table_text(gain, options);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) return false;
    return std::fflush(f.get()) == 0;
}

GainFunction constant_gain(double dbi) {
    return [dbi](int, int) { return dbi; };
}

}  // namespace support
