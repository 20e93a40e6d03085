#pragma once
// The beep through OpenAL Soft. The device is opened once at start and closed at
// shutdown; a beep is queued and never waited for. Without a device the program
// still runs: it says so once on stderr and the beeps stay silent.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/platform.h"

namespace host::sound {

class OpenAlSink final : public host::SoundSink {
public:
    OpenAlSink();   // opens the default device
    ~OpenAlSink() override;
    OpenAlSink(const OpenAlSink&) = delete;
    OpenAlSink& operator=(const OpenAlSink&) = delete;

    void play_beep() override;
    // Stops the output and closes the device; later beeps are silent. Safe to call twice.
    void close();
    bool has_device() const;
    int sample_rate_hz() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

}  // namespace host::sound
