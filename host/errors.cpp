// The run-time error state: raising, the statement end that hands a pending error
// on, the trap hand-over and the boxes for the errors the trap cannot take.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/host_impl.h"

namespace host {

namespace {

// Codes 300 to 313 inclusive bypass the trap in dispatch_error and end the process after a box.
bool is_memory_code(int32_t code) { return code >= 300 && code <= 313; }

// The caption of a code that ends the process at once; empty for the others.
std::string critical_caption(int32_t code) {
    // Division by zero and code 256 share the plain caption; 502 to 518 are numbered from 500, so
    // 505 gives "Critical Error #5".
    if (code == ERR_DIVISION_BY_ZERO || code == 256) return "Critical Error";
    if (code == 257) return "Critical Error #1";
    if (code >= 502 && code <= 518) return "Critical Error #" + std::to_string(code - 500);
    return {};
}

std::string location_text(int32_t location_number, int32_t code) {
    char buffer[96];
    // Builds the box body as the location line followed by the code's message: location 42 with
    // code 53 gives "Line: 42 (in main module)\nFile not found".
    std::snprintf(buffer, sizeof buffer, "Line: %u (in %s)\n", static_cast<unsigned>(location_number),
                  "main module");
    return buffer + std::string(error_message(code));
}

}  // namespace

const char* error_message(int32_t code) {
    switch (code) {
        case 5: return "Illegal function call";
        case 6: return "Overflow";
        case 9: return "Subscript out of range";
        case 11: return "Division by zero";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 54: return "Bad file mode";
        case 55: return "File already open";
        case 62: return "Input past end of file";
        case 64: return "Bad file name";
        case 68: return "Device unavailable";
        case 70: return "Permission denied";
        case 75: return "Path/File access error";
        case 76: return "Path not found";
        case 256: return "Out of stack space";
        case 257: return "Out of memory";
        default:
            // The range 502 to 518 shares one message, matching its "Critical Error #n" captions.
            if (code >= 502 && code <= 518) return "Out of memory";
            return "Unprintable error";
    }
}

void Host::raise_error(int32_t code) {
    // A zero or negative code is raised as an illegal function call.
    if (code <= 0) code = ERR_ILLEGAL_FUNCTION_CALL;
    if (const std::string caption = critical_caption(code); !caption.empty()) {
        impl_->boxes.ok(caption, error_message(code));
        impl_->exit_process(0);
        halt_program_thread();  // when the exit comes back (a test), the thread parks
    }
    int32_t none = 0;
    // Only the first error is kept: the exchange fails while another code is pending, so later
    // raises are dropped until the pending one is handled or cleared.
    if (impl_->pending.compare_exchange_strong(none, code)) events_pending.store(1);
}

bool Host::error_pending() const { return impl_->error_pending(); }
int32_t Host::err_code() const { return impl_->err_code.load(); }
double Host::err_line() const { return impl_->err_line.load(); }
int32_t Host::error_source_line() const { return impl_->source_line.load(); }
void Host::set_location_label(double label) { impl_->label.store(label); }
void Host::arm_trap() { impl_->trap_armed.store(true); }

// Clearing trap_state lets the next error enter the trap again; dispatch_error refuses a second
// entry while it is set.
void Host::resume_from_trap() {
    impl_->trap_state.store(false);
    impl_->err_code.store(0);
}

void Host::check_events(int32_t location_number, int32_t /*line_number*/, const char* /*module*/) {
    // During a line input the check returns before clearing events_pending, so the next statement
    // end looks again.
    if (impl_->input_active.load()) return;
    events_pending.store(0);
    while (impl_->pause.load() || impl_->stop.load()) {
        if (impl_->stop.load()) halt_program_thread();
        impl_->wait_while_paused(KEY_WAIT_MS);
    }
    if (!impl_->error_pending()) return;  // no timed or key traps are armed
    impl_->source_line.store(location_number);
    impl_->dispatch_error(*this);
}

void Host::Impl::dispatch_error(Host& host) {
    const int32_t code = pending.load();
    // The trap takes the error only when armed, not already inside a trap, and not a memory code.
    if (trap_armed.load() && !trap_state.load() && !is_memory_code(code)) {
        err_code.store(code);
        err_line.store(label.load());
        pending.store(0);
        trap_state.store(true);
        // Pending is cleared and the code and label are saved before the throw, so the trap reads
        // them through err_code and err_line.
        throw TrapEntry{};
    }
    const std::string text = location_text(source_line.load(), code);
    if (is_memory_code(code)) {
        boxes.ok("Critical Error #" + std::to_string(code), text);
        exit_process(0);
        host.halt_program_thread();
    }
    // Answering yes drops the error and the program goes on; no requests exit and parks the
    // thread.
    if (boxes.yes_no("Unhandled Error #" + std::to_string(code), text + "\nContinue?")) {
        pending.store(0);
        return;
    }
    host.exit_requested.store(true);
    host.halt_program_thread();
}

}  // namespace host
