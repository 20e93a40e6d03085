// The keyboard buffer: the window (or a test) pushes keys, the calculator thread
// takes them. Taking from an empty buffer marks the calculator as waiting for a key.
#include "host/host.h"
#include "host/host_impl.h"

namespace host {

void Host::Impl::set_idle(bool on) {
    {
        std::lock_guard lock(key_mutex);
        idle = on;
    }
    if (on) key_cv.notify_all();
}

std::string Host::Impl::take_key() {
    std::string key;
    {
        std::lock_guard lock(key_mutex);
        if (!keys.empty()) {
            key = std::move(keys.front());
            keys.pop_front();
            idle = false;
            return key;
        }
        idle = true;
    }
    key_cv.notify_all();
    return key;
}

void Host::push_key(std::string_view key) {
    // One byte, or 0 and a scan code; anything else is not a key.
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '\0')) return;
    std::lock_guard lock(impl_->key_mutex);
    impl_->keys.emplace_back(key);
    impl_->idle = false;
}

Text Host::inkey_read() {
    impl_->clock.sleep_ms(0);
    if (impl_->error_pending()) return {};
    return impl_->take_key();
}

}  // namespace host
