// Texts and numbers as text: the pure conversions, with the statement model around
// them (nothing while an error is pending; their error codes raised here).
#include "host/host.h"
#include "host/host_impl.h"
#include "host/print_using.h"
#include "host/text.h"

namespace host {

// Every wrapper in this file returns an empty or zero result while an error is pending, so later
// operations do nothing and raise nothing more.
Text Host::space_string(int32_t n) { return impl_->error_pending() ? Text{} : text::space_string(n); }

Text Host::chr_string(int32_t code) {
    if (impl_->error_pending()) return {};
    // Any code outside 0-255, such as 256 or -1, raises the error and gives an empty text.
    if (code < 0 || code > 255) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return {};
    }
    return Text(1, static_cast<char>(code));
}

Text Host::left_string(const Text& s, int32_t n) { return impl_->error_pending() ? Text{} : text::left_string(s, n); }

Text Host::right_string(const Text& s, int32_t n) {
    return impl_->error_pending() ? Text{} : text::right_string(s, n);
}

Text Host::mid_string(const Text& s, int32_t start, int32_t length, bool length_given) {
    return impl_->error_pending() ? Text{} : text::mid_string(s, start, length, length_given);
}

int32_t Host::instr_find(int32_t start, const Text& searched, const Text& sought, bool start_given) {
    return impl_->error_pending() ? 0 : text::instr_find(start, searched, sought, start_given);
}

Text Host::string_concat(const Text& a, const Text& b) { return impl_->error_pending() ? Text{} : a + b; }

int32_t Host::string_equal(const Text& a, const Text& b) {
    if (impl_->error_pending()) return 0;
    // True is -1 (all bits set) and false is 0, the same values the comparison below returns
    // reversed.
    return a == b ? -1 : 0;
}

int32_t Host::string_not_equal(const Text& a, const Text& b) {
    if (impl_->error_pending()) return 0;
    return a == b ? 0 : -1;
}

Text Host::str_from_single(float x) { return impl_->error_pending() ? Text{} : text::str_from_single(x); }
Text Host::str_from_long(int32_t n) { return impl_->error_pending() ? Text{} : text::str_from_long(n); }
Text Host::str_from_ulong(uint32_t n) { return impl_->error_pending() ? Text{} : text::str_from_ulong(n); }

long double Host::val_parse(const Text& s) {
    if (impl_->error_pending()) return 0;
    const text::ValResult r = text::val_parse(s);
    // Only the &H/&O/&B reader sets an error (6, overflow); the value is dropped and 0 returned
    // once it has been raised.
    if (r.error != 0) {
        raise_error(r.error);
        return 0;
    }
    return r.value;
}

namespace {

// The formatter writes into a fresh text. A nonzero code is raised and an empty text returned, so
// a field that was partly built is thrown away. The caller reads the pending flag before the call.
template <typename Format>
Text formatted(Host& host, bool pending, Format format) {
    if (pending) return {};
    Text out;
    if (const int32_t error = format(out); error != 0) {
        host.raise_error(error);
        return {};
    }
    return out;
}

}  // namespace

// The lambda captures mask and value by reference; this is sound because formatted calls it before
// returning.
Text Host::print_using_double(const Text& mask, double value) {
    return formatted(*this, impl_->error_pending(),
                     [&](Text& out) { return print_using::format_double(mask, value, out); });
}

Text Host::print_using_single(const Text& mask, float value) {
    return formatted(*this, impl_->error_pending(),
                     [&](Text& out) { return print_using::format_single(mask, value, out); });
}

Text Host::print_using_integer(const Text& mask, int64_t value) {
    return formatted(*this, impl_->error_pending(),
                     [&](Text& out) { return print_using::format_integer(mask, value, out); });
}

}  // namespace host
