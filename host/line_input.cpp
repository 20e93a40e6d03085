// input_values: the line editor. The entry is always a valid beginning of an entry
// of the variable's kind: a key that would break that is taken back at once.
#include <type_traits>

#include "host/entry_grammar.h"
#include "host/host.h"
#include "host/host_impl.h"

namespace host {

namespace {

constexpr size_t MAX_ENTRY = 255;

entry::Kind kind_of(const InputTarget& target) {
    if (std::holds_alternative<float*>(target)) return entry::Kind::Single;
    if (std::holds_alternative<int16_t*>(target)) return entry::Kind::Integer16;
    return entry::Kind::Text;
}

void store(const InputTarget& target, std::string_view typed) {
    std::visit(
        [typed](auto* variable) {
            using T = std::remove_pointer_t<decltype(variable)>;
            if (variable == nullptr) return;
            if constexpr (std::is_same_v<T, float>) *variable = entry::single_value(typed);
            else if constexpr (std::is_same_v<T, int16_t>) *variable = entry::integer_value(typed);
            else *variable = entry::text_value(typed);
        },
        target);
}

void clear(const InputTarget& target) {
    std::visit(
        [](auto* variable) {
            if (variable != nullptr) *variable = {};
        },
        target);
}

}  // namespace

bool Host::input_values(InputTarget target, bool line_end) {
    if (impl_->error_pending()) return true;
    const entry::Kind kind = kind_of(target);
    clear(target);

    Screen kept;
    bool cursor_was_visible;
    {
        Impl::ScreenEdit edit(*impl_);
        cursor_was_visible = impl_->cursor_visible;
        impl_->cursor_visible = true;
        kept = impl_->screen;
    }
    impl_->input_active.store(true);
    auto finish = [&] {
        impl_->input_active.store(false);
        Impl::ScreenEdit edit(*impl_);
        impl_->cursor_visible = cursor_was_visible;
    };

    Text typed;
    // The kept screen back, and the entry printed on it again.
    auto reprint = [&] {
        {
            Impl::ScreenEdit edit(*impl_);
            impl_->screen = kept;
        }
        print_string(typed, false);
    };
    auto add = [&](char c) {
        if (typed.size() >= MAX_ENTRY) return;
        typed.push_back(c);
        print_string(Text(1, c), false);
        if (!entry::valid_prefix(kind, typed)) {
            typed.pop_back();
            reprint();
        }
        store(target, typed);
    };

    try {
        for (;;) {
            if (impl_->stop.load()) {
                finish();
                return false;
            }
            // The pause does not end this wait: its flag is served at the statement
            // end after the entry, and the key that ends it never reaches the buffer.
            const std::string key = impl_->take_key(KEY_WAIT_MS, false);
            if (key.empty()) continue;
            if (key.size() != 1) continue;  // extended keys have no place in an entry
            const char c = key[0];
            switch (c) {
                case '\r':
                    if (line_end) print_string("", true);
                    finish();
                    return true;
                case '\b':
                    if (!typed.empty()) {
                        typed.pop_back();
                        reprint();
                        store(target, typed);
                    }
                    break;
                case '\t':
                    for (size_t n = 8 - typed.size() % 8; n > 0; --n) add(' ');
                    break;
                case '\a':
                    print_string(Text(1, c), false);
                    break;
                case '\n': case 11: case 12: case 28: case 29: case 30: case 31:
                    break;
                default:
                    add(c);
            }
        }
    } catch (...) {
        finish();  // a critical error's exit from a test parks the thread through here
        throw;
    }
}

}  // namespace host
