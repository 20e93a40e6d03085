#include "host/sound/openal_sink.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/sound/tone.h"

namespace host::sound {

namespace {
// Beeps come at most every 0.25 s and last 0.2 s, so a handful of buffers is
// plenty; a burst beyond that is dropped rather than growing without bound.
constexpr size_t MAX_BUFFERS = 8;
constexpr int FALLBACK_RATE_HZ = 44100;
// Long enough after the last beep for its 0.2 s and the device's own latency.
constexpr auto REST_AFTER = std::chrono::seconds(1);
}  // namespace

struct OpenAlSink::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<ALuint> all_buffers;
    std::vector<ALuint> free_buffers;
    int rate = 0;
    std::vector<int16_t> tone;
    LPALCDEVICEPAUSESOFT pause_device = nullptr;
    LPALCDEVICERESUMESOFT resume_device = nullptr;
    bool paused = false;
    std::chrono::steady_clock::time_point last_beep{};

    void find_pause() {
        if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device") != ALC_TRUE) return;
        // A file writer records one unbroken timeline, and the wave writer of
        // OpenAL Soft 1.19 loses its place in the file when paused: it never rests.
        const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        if (name != nullptr && std::strcmp(name, "Wave File Writer") == 0) return;
        pause_device = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        resume_device = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        if (pause_device == nullptr || resume_device == nullptr) pause_device = nullptr, resume_device = nullptr;
    }

    void rest() {
        if (pause_device == nullptr || paused) return;
        pause_device(device);
        paused = true;
    }

    void wake() {
        if (!paused) return;
        resume_device(device);
        paused = false;
    }

    bool playing() {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    bool open() {
        device = alcOpenDevice(nullptr);
        if (device == nullptr) return false;
        context = alcCreateContext(device, nullptr);
        if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
            shut();
            return false;
        }
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        rate = frequency > 0 ? frequency : FALLBACK_RATE_HZ;
        tone = beep_tone_samples(rate);
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            source = 0;
            shut();
            return false;
        }
        // The two channels go straight to the speakers: no virtual placement
        // that would mix them into each other.
        if (alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        find_pause();
        rest();
        return true;
    }

    void recycle() {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            free_buffers.push_back(b);
        }
    }

    void play() {
        wake();
        last_beep = std::chrono::steady_clock::now();
        recycle();
        ALuint b = 0;
        if (!free_buffers.empty()) {
            b = free_buffers.back();
            free_buffers.pop_back();
        } else if (all_buffers.size() < MAX_BUFFERS) {
            alGenBuffers(1, &b);
            all_buffers.push_back(b);
        } else {
            return;
        }
        alBufferData(b, AL_FORMAT_STEREO16, tone.data(), static_cast<ALsizei>(tone.size() * sizeof(int16_t)), rate);
        alSourceQueueBuffers(source, 1, &b);
        if (!playing()) alSourcePlay(source);
    }

    void shut() {
        // A paused device is closed as it is; the beeps it held are not wanted any more.
        pause_device = nullptr;
        if (source != 0) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            source = 0;
        }
        if (!all_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(all_buffers.size()), all_buffers.data());
        all_buffers.clear();
        free_buffers.clear();
        if (context != nullptr) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device != nullptr) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }
};

OpenAlSink::OpenAlSink() : impl_(std::make_unique<Impl>()) {
    if (!impl_->open()) {
        std::fputs("orvane_lite: no audio output device could be opened; the beep will be silent\n", stderr);
        return;
    }
    if (impl_->pause_device == nullptr) return;
    try {
        rest_ = std::thread([this] { rest_when_quiet(); });
    } catch (...) {
        // A sink that is never made is never closed: the device goes now.
        impl_->shut();
        throw;
    }
}

OpenAlSink::~OpenAlSink() { close(); }

// Puts the device to rest a while after the last beep, once the tone has ended;
// waits without waking while the device rests.
void OpenAlSink::rest_when_quiet() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_) {
        if (impl_->paused || impl_->device == nullptr) {
            beeped_.wait(lock);
            continue;
        }
        const auto due = impl_->last_beep + REST_AFTER;
        if (std::chrono::steady_clock::now() < due) {
            beeped_.wait_until(lock, due);
            continue;
        }
        if (impl_->playing()) {
            beeped_.wait_for(lock, REST_AFTER);
            continue;
        }
        impl_->rest();
    }
}

void OpenAlSink::play_beep() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (impl_->device == nullptr || closing_) return;
        impl_->play();
    }
    beeped_.notify_all();
}

void OpenAlSink::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    beeped_.notify_all();
    {
        std::lock_guard<std::mutex> join(rest_join_mutex_);
        if (rest_.joinable()) rest_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->shut();
}

bool OpenAlSink::has_device() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->device != nullptr;
}

int OpenAlSink::sample_rate_hz() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->rate;
}

bool OpenAlSink::resting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->paused;
}

}  // namespace host::sound
