#include "host/sound/openal_sink.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>

#include "host/sound/tone.h"

namespace host::sound {

namespace {
// Beeps come at most every 0.25 s and last 0.2 s, so a handful of buffers is
// plenty; a burst beyond that is dropped rather than growing without bound.
constexpr size_t MAX_BUFFERS = 8;
constexpr int FALLBACK_RATE_HZ = 44100;
}  // namespace

struct OpenAlSink::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<ALuint> all_buffers;
    std::vector<ALuint> free_buffers;
    int rate = 0;
    std::vector<int16_t> tone;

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
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source);
    }

    void shut() {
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
    }
}

OpenAlSink::~OpenAlSink() { close(); }

void OpenAlSink::play_beep() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (impl_->device == nullptr) return;
    impl_->play();
}

void OpenAlSink::close() {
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

}  // namespace host::sound
