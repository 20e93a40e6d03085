#pragma once
// The beep through OpenAL Soft. The device is opened once at start and closed at
// shutdown; a beep is queued and never waited for. Without a device the program
// still runs: it says so once on stderr and the beeps stay silent.
//
// Between beeps the device rests (paused, where the device can pause): a running
// device mixes silence all the time, and the program mostly waits for a key. It
// wakes for a beep and rests again a second after the last one.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/platform.h"

namespace host::sound {

class OpenAlSink final : public host::SoundSink {
public:
    // Opens the default device. Throws what std::thread throws when the system
    // will not start the resting thread: a system so short of threads or memory
    // cannot run the program either, and the device is closed again.
    OpenAlSink();
    ~OpenAlSink() override;
    OpenAlSink(const OpenAlSink&) = delete;
    OpenAlSink& operator=(const OpenAlSink&) = delete;

    void play_beep() override;
    // Stops the output and closes the device; later beeps are silent. Safe to call twice.
    void close();
    bool has_device() const;
    int sample_rate_hz() const;
    // The device is paused between beeps (false also when it cannot pause).
    bool resting() const;

private:
    void rest_when_quiet();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
    std::condition_variable beeped_;
    bool closing_ = false;
    std::mutex rest_join_mutex_;  // two closes at once join the thread once
    std::thread rest_;
};

}  // namespace host::sound
