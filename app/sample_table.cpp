// orvane_sample_table <path>: writes a far-field table for a new user to try the
// program on, unless something is already at <path> (a user's edits of the sample
// outlive every rebuild).
//
// The antenna is a 9-element Yagi for 432 MHz in free space: horizontal half-wave
// dipoles along y, on a boom along x, the beam toward azimuth 0 on the horizon. It is
// worked out as an end-fire array of dipoles rather than drawn as a beam shape, so
// the side lobes, the back lobe, the wider H-plane beam and the split of the gain
// between the V and H columns are the ones a real Yagi shows.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SPEED_OF_LIGHT = 299792458.0;  // m/s
constexpr double FREQUENCY = 432.0e6;           // Hz

// Reflector, driven element, seven directors. A Yagi's directors carry less current
// the farther they are from the driven element, and the reflector less than it; this
// taper is what keeps the side lobes and the back lobe at a real antenna's level.
constexpr int ELEMENTS = 9;
constexpr double REFLECTOR_CURRENT = 0.6;      // of the driven element's
constexpr double LAST_DIRECTOR_CURRENT = 0.6;  // falling linearly from the driven element
constexpr double SPACING = 0.28;               // wavelengths
// The wave along the directors is slower than light: a little more phase lag than
// ordinary end-fire (kd), a little less than Hansen-Woodyard (kd + pi/N).
constexpr double EXTRA_LAG = 0.30;   // radians per element
constexpr double EFFICIENCY = 0.97;  // the ohmic loss of the elements and the feed

double current(int n) {
    if (n == 0) return REFLECTOR_CURRENT;
    return 1.0 - (1.0 - LAST_DIRECTOR_CURRENT) * (n - 1) / (ELEMENTS - 2);
}

// A dB value that fits its field; a true null is -infinity.
constexpr double FLOOR_DB = -999.99;

struct CosSin {
    double c;
    double s;
};

// Whole degrees by quadrant, so that 0 and 360, the poles and the axes come out exact:
// phi 0 and phi 360 then give the same bytes, and every azimuth at a pole the same
// direction.
CosSin cos_sin_degrees(int degrees) {
    const int d = ((degrees % 360) + 360) % 360;
    const int rest = d % 90;
    const CosSin base = rest == 0 ? CosSin{1.0, 0.0} : CosSin{std::cos(rest * PI / 180), std::sin(rest * PI / 180)};
    switch (d / 90) {
        case 1: return {-base.s, base.c};
        case 2: return {-base.c, -base.s};
        case 3: return {base.s, -base.c};
        default: return base;
    }
}

struct Power {
    double v;      // theta-polarised part
    double h;      // phi-polarised part
    double total;  // v + h, computed apart so that it does not vary with the basis
};

// Radiated power per unit solid angle, up to a constant, toward the direction
// (cos el cos az, cos el sin az, sin el).
Power power(double cos_el, double sin_el, double cos_az, double sin_az) {
    const double cos_psi = cos_el * sin_az;  // angle from the dipoles' axis
    const double sin2_psi = 1.0 - cos_psi * cos_psi;
    if (!(sin2_psi > 0.0)) return {0.0, 0.0, 0.0};  // along the dipoles: no radiation
    const double element = std::cos(PI / 2 * cos_psi);

    const double kd = 2 * PI * SPACING;
    const std::complex<double> step = std::polar(1.0, kd * (cos_el * cos_az) - (kd + EXTRA_LAG));
    std::complex<double> array = current(ELEMENTS - 1);
    for (int n = ELEMENTS - 2; n >= 0; --n) array = array * step + current(n);
    const double af2 = std::norm(array);

    // E = cos(pi/2 cos psi) / sin psi along the unit vector of the field, whose theta
    // and phi parts are (sin el sin az, cos az) / sin psi.
    const double e_v = element * (sin_el * sin_az) / sin2_psi;
    const double e_h = element * cos_az / sin2_psi;
    return {af2 * e_v * e_v, af2 * e_h * e_h, af2 * element * element / sin2_psi};
}

// The integral of the total power over the sphere, by the midpoint rule on a
// 0.1-degree grid: fine enough that the gains are right to far below the table's
// 0.01 dB.
double sphere_integral() {
    constexpr int ROWS = 1800;
    constexpr double H = PI / ROWS;
    std::vector<CosSin> azimuths(2 * ROWS);
    for (int j = 0; j < 2 * ROWS; ++j) azimuths[j] = {std::cos((j + 0.5) * H), std::sin((j + 0.5) * H)};
    long double sum = 0;
    for (int i = 0; i < ROWS; ++i) {
        const double el = -PI / 2 + (i + 0.5) * H;
        const double cos_el = std::cos(el);
        const double sin_el = std::sin(el);
        double row = 0;
        for (const CosSin& az : azimuths) row += power(cos_el, sin_el, az.c, az.s).total;
        sum += static_cast<long double>(row) * cos_el;
    }
    return static_cast<double>(sum * H * H);
}

double gain_db(double p, double scale) { return std::max(FLOOR_DB, 10 * std::log10(p * scale)); }

void append_line(std::string& out, const char* text) {
    out += text;
    out += "\r\n";
}

std::string table_text() {
    const double scale = EFFICIENCY * 4 * PI / sphere_integral();
    std::string out;
    out.reserve(3300000);

    char buf[128];
    append_line(out, "ORVANE SAMPLE ANTENNA - 3D FAR FIELD TABLE");
    std::snprintf(buf, sizeof buf, "%d-element Yagi for 432 MHz, free space", ELEMENTS);
    append_line(out, buf);
    std::snprintf(buf, sizeof buf, "Frequency = %.3f MHz, wavelength = %.2f cm", FREQUENCY / 1e6,
                  100 * SPEED_OF_LIGHT / FREQUENCY);
    append_line(out, buf);
    std::snprintf(buf, sizeof buf, "Boom along azimuth 0, %.2f wavelengths; elements horizontal",
                  (ELEMENTS - 1) * SPACING);
    append_line(out, buf);
    append_line(out, "3D far field, 1 deg. steps");
    std::snprintf(buf, sizeof buf, "Gain reference: dBi, efficiency %.1f %%", 100 * EFFICIENCY);
    append_line(out, buf);
    append_line(out, "Elevation -90 to 90 deg., azimuth 0 to 360 deg.");
    append_line(out, "Gains below -999.99 dBi are given as -999.99");
    append_line(out, "--------------------------------------------------");

    for (int elevation = -90; elevation <= 90; ++elevation) {
        const CosSin el = cos_sin_degrees(elevation);
        append_line(out, "");
        std::snprintf(buf, sizeof buf, "Elevation angle = %d deg.", elevation);
        append_line(out, buf);
        append_line(out, "Deg       V dB       H dB    Tot dB    Ax Ratio");
        for (int azimuth = 0; azimuth <= 360; ++azimuth) {
            const CosSin az = cos_sin_degrees(azimuth);
            const Power p = power(el.c, el.s, az.c, az.s);
            // The V and H fields are in phase everywhere: the polarisation is linear,
            // an axial ratio of 0.
            std::snprintf(buf, sizeof buf, "%3d%11.2f%11.2f%10.2f%12.2f", azimuth, gain_db(p.v, scale),
                          gain_db(p.h, scale), gain_db(p.total, scale), 0.0);
            append_line(out, buf);
        }
    }
    return out;
}

const char* const PROGRAM = "orvane_sample_table";

int cannot_make(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "%s: cannot make %s: %s\n", PROGRAM, path.c_str(), reason.c_str());
    return 1;
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file that was written is either complete and durable or reported: fsync, because
// a name that appears before its data would show an empty table after a crash.
bool write_whole(int fd, const std::string& text) { return write_all(fd, text) && ::fsync(fd) == 0; }

void cannot_remove(const std::string& name, int error) {
    std::fprintf(stderr, "%s: warning: cannot remove %s: %s\n", PROGRAM, name.c_str(), std::strerror(error));
}

// While a file with a name is half-made, the signals that would end the program are
// held back, and one that came meanwhile is taken when they are let through again,
// once nothing half-made is at any name. The faults a program raises on itself
// cannot wait and stay open.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        ::sigfillset(&held);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) ::sigdelset(&held, fault);
        ::sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before_{};
};

struct Attempt {
    enum Outcome {
        MADE,
        THEIRS,      // something came to the name meanwhile; it stays as it is
        NOT_HERE,    // this folder's file system cannot make the table this way
        FAILED,      // a way that works here failed: a full disk, an I/O error
    } outcome;
    int error = 0;
};

// The best way: a file without a name until it is whole, then linked to <path>,
// which never replaces anything. A run that ends before the link leaves nothing.
// linkat(fd, "", AT_EMPTY_PATH) would need CAP_DAC_READ_SEARCH; the file's entry in
// /proc is open to its owner.
Attempt link_unnamed_file(const std::string& path, const std::string& text) {
    const int fd = ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return {Attempt::NOT_HERE, errno};
    if (!write_whole(fd, text)) {
        const int error = errno;
        ::close(fd);
        return {Attempt::FAILED, error};
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    const int error = errno;
    ::close(fd);  // the data is already on the disk
    if (linked == 0) return {Attempt::MADE};
    return {error == EEXIST ? Attempt::THEIRS : Attempt::NOT_HERE, error};
}

// Where files without a name are not made (NFS, FUSE, older kernels) but hard links
// are: a named temporary file beside <path>, linked to it and removed.
Attempt link_named_file(const std::string& path, const std::string& text) {
    const HeldSignals held;
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {Attempt::NOT_HERE, errno};
    const std::string temp = name.data();
    const auto remove_temp = [&] {
        if (::unlink(temp.c_str()) != 0) cannot_remove(temp, errno);
    };

    // mkstemp makes the file private; the table is an ordinary file of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(fd, 0666 & ~mask) == 0 && write_whole(fd, text);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        remove_temp();
        return {Attempt::FAILED, error};
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    error = errno;
    remove_temp();
    if (linked == 0) return {Attempt::MADE};
    return {error == EEXIST ? Attempt::THEIRS : Attempt::NOT_HERE, error};
}

// Where there are no hard links at all (vfat, exFAT, some network shares): the table
// is written at <path> itself, made with O_EXCL so that nothing there is replaced,
// and removed again if it cannot be written whole.
Attempt write_at_the_name(const std::string& path, const std::string& text) {
    const HeldSignals held;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return {errno == EEXIST ? Attempt::THEIRS : Attempt::FAILED, errno};
    struct stat made {};
    const bool known = ::fstat(fd, &made) == 0;
    bool written = write_whole(fd, text);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return {Attempt::MADE};
    // Only the file this run made goes, not one put at the name since.
    struct stat there {};
    if (known && ::lstat(path.c_str(), &there) == 0 && there.st_dev == made.st_dev && there.st_ino == made.st_ino &&
        ::unlink(path.c_str()) != 0) {
        cannot_remove(path, errno);
    }
    return {Attempt::FAILED, error};
}

// The table is computed before any file is made, so that a run ended while it
// computes (it takes seconds in the sanitizer builds) or short of memory leaves
// nothing behind. <path> is then either absent, complete, or somebody else's.
int make_table(const std::string& path) {
    std::string text;
    try {
        text = table_text();
    } catch (const std::bad_alloc&) {
        return cannot_make(path, std::strerror(ENOMEM));
    }
    Attempt attempt{Attempt::NOT_HERE};
    for (const auto way : {link_unnamed_file, link_named_file, write_at_the_name}) {
        attempt = way(path, text);
        if (attempt.outcome != Attempt::NOT_HERE) break;
    }
    switch (attempt.outcome) {
        case Attempt::MADE:
        case Attempt::THEIRS: return 0;
        default: return cannot_make(path, std::strerror(attempt.error));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path>\n", PROGRAM);
        return 2;
    }
    const std::string path = argv[1];
    // A file-size limit then fails the write with EFBIG, which is reported and cleaned
    // up, instead of ending the program halfway through a named file.
    ::signal(SIGXFSZ, SIG_IGN);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return 0;  // a file, a folder, even a broken link
    if (errno != ENOENT) return cannot_make(path, std::strerror(errno));
    // A folder that is not there is told at once, not after the computing.
    if (::stat(folder_of(path).c_str(), &st) != 0) return cannot_make(path, std::strerror(errno));
    return make_table(path);
}
