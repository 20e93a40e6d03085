// The keyboard buffer: the window (or a test) pushes keys, the calculator thread
// takes them. Taking from an empty buffer marks the calculator as waiting for a key.
//
// A wait for a key is an event wait, not a sleep: it ends the moment a key, a
// pause or a close arrives, and otherwise after at most a frame, so the loops
// around it come round about 60 times a second instead of spinning.
#include "host/host.h"
#include "host/host_impl.h"

namespace host {

std::string Host::Impl::take_key(int64_t wait_ms, bool wake_on_pause) {
    std::unique_lock lock(key_mutex);
    if (keys.empty()) {
        if (!idle) {
            idle = true;
            key_cv.notify_all();
        }
        if (wait_ms > 0) {
            clock.wait_for_event(lock, event_cv, wait_ms, [&] {
                return !keys.empty() || stop.load() || (wake_on_pause && pause.load());
            });
        }
        if (keys.empty()) return {};
    }
    std::string key = std::move(keys.front());
    keys.pop_front();
    idle = false;
    return key;
}

void Host::Impl::wait_while_paused(int64_t wait_ms) {
    std::unique_lock lock(key_mutex);
    clock.wait_for_event(lock, event_cv, wait_ms, [&] { return !pause.load() || stop.load(); });
}

void Host::Impl::wake_waiters() {
    // Taking the lock once orders the flag's change before a waiter's test of it,
    // so the notification cannot fall between the test and the wait.
    { std::lock_guard lock(key_mutex); }
    event_cv.notify_all();
}

void Host::push_key(std::string_view key) {
    // One byte, or 0 and a scan code; anything else is not a key.
    if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] != '\0')) return;
    {
        std::lock_guard lock(impl_->key_mutex);
        impl_->keys.emplace_back(key);
        impl_->idle = false;
    }
    impl_->event_cv.notify_all();
}

Text Host::inkey_read() {
    impl_->clock.sleep_ms(0);
    if (impl_->error_pending()) return {};
    return impl_->take_key(KEY_WAIT_MS, true);
}

}  // namespace host
