// Waiting, the beep, and the date and time texts.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "host/host.h"
#include "host/host_impl.h"

namespace host {

namespace {

constexpr double MAX_DELAY_SECONDS = 2147483.647;
constexpr int64_t DELAY_STEP_MS = 9;
constexpr double BEEP_PAUSE_SECONDS = 0.25;

}  // namespace

void Host::delay_seconds(double seconds) {
    if (impl_->error_pending()) return;
    // NaN fails both bounds as well: it has no number of milliseconds.
    if (!(seconds >= 0 && seconds <= MAX_DELAY_SECONDS)) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    const int64_t total_ms = static_cast<int64_t>(seconds * 1000.0);
    Clock& clock = impl_->clock;
    int64_t waited = 0;
    int64_t last = clock.now_ms();
    for (;;) {
        // Only forward steps of the clock count, so a step back loses nothing waited.
        const int64_t now = clock.now_ms();
        if (now > last) waited += now - last;
        last = now;
        const int64_t remaining = total_ms - waited;
        if (remaining <= DELAY_STEP_MS) {
            clock.sleep_ms(remaining > 1 ? remaining : 1);
            return;
        }
        clock.sleep_ms(DELAY_STEP_MS);
        check_events(0);
    }
}

void Host::beep_tone() {
    if (impl_->error_pending()) return;
    impl_->sound.play_beep();
    delay_seconds(BEEP_PAUSE_SECONDS);
}

namespace {

// The local calendar time, or false when the clock cannot be read or converted.
bool local_now(Clock& clock, std::tm& out) {
    std::time_t t;
    if (!clock.wall_time(t)) return false;
    if (localtime_r(&t, &out) == nullptr) return false;
    return out.tm_year + 1900 >= 0 && out.tm_year + 1900 <= 9999;
}

// The local calendar time as `format` writes it; a clock that cannot be read is an
// illegal function call, with no text.
template <typename Format>
Text clock_text(Host& host, Clock& clock, Format format) {
    std::tm tm{};
    if (!local_now(clock, tm)) {
        host.raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return {};
    }
    char buffer[32];
    format(buffer, sizeof buffer, tm);
    return buffer;
}

}  // namespace

Text Host::date_string() {
    if (impl_->error_pending()) return {};
    return clock_text(*this, impl_->clock, [](char* buffer, size_t size, const std::tm& tm) {
        std::snprintf(buffer, size, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    });
}

Text Host::time_string() {
    if (impl_->error_pending()) return {};
    return clock_text(*this, impl_->clock, [](char* buffer, size_t size, const std::tm& tm) {
        std::snprintf(buffer, size, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    });
}

}  // namespace host
