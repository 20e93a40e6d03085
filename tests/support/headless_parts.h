#pragma once
// The harness's stand-ins for the machine: a sound sink that counts the tones and
// message boxes that record what they show and answer as the test says.
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/platform.h"

namespace support {

class RecordingSound final : public host::SoundSink {
public:
    void play_beep() override { beeps_.fetch_add(1); }
    int beeps() const { return beeps_.load(); }

private:
    std::atomic<int> beeps_{0};
};

class ScriptedBoxes final : public host::MessageBoxes {
public:
    bool yes_no(const std::string& caption, const std::string& text) override {
        std::lock_guard lock(mutex_);
        shown_.emplace_back(caption, text);
        return answer_yes_;
    }
    void ok(const std::string& caption, const std::string& text) override {
        std::lock_guard lock(mutex_);
        shown_.emplace_back(caption, text);
    }
    std::vector<std::pair<std::string, std::string>> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    void answer_with(bool yes) {
        std::lock_guard lock(mutex_);
        answer_yes_ = yes;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> shown_;
    bool answer_yes_ = false;
};

}  // namespace support
