// The OpenAL output on OpenAL Soft's own test drivers. OpenAL reads its settings
// once per process, so each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "host/sound/openal_sink.h"
#include "tests/support/temp_folder.h"

namespace {

using host::sound::OpenAlSink;

// An OpenAL settings file of its own, in a folder of its own.
class Conf {
public:
    explicit Conf(const std::string& text) : folder_("alsoft_test") { folder_.write("alsoft.conf", text); }
    std::string path() const { return folder_.file("alsoft.conf"); }
    std::string dir() const { return folder_.path(); }

private:
    support::TempFolder folder_;
};

[[noreturn]] void finish(bool ok) {
    std::fflush(nullptr);
    std::_Exit(ok ? 0 : 1);
}

TEST(OpenAlSink, QueuesBeepsWithoutWaitingAndClosesTwice) {
    Conf conf("[general]\ndrivers = null\nfrequency = 22050\n");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.path().c_str(), 1);
            OpenAlSink sink;
            bool ok = sink.has_device() && sink.sample_rate_hz() == 22050;
            // A burst far beyond the buffers in use: each call returns at once.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 50; ++i) sink.play_beep();
            ok = ok && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150);
            sink.close();
            sink.close();
            sink.play_beep();  // after the close: silent, harmless
            ok = ok && !sink.has_device();
            finish(ok);
        },
        ::testing::ExitedWithCode(0), "");
}

// A running device mixes silence all the time: between beeps it rests.
TEST(OpenAlSink, TheDeviceRestsBetweenBeeps) {
    Conf conf("[general]\ndrivers = null\n");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.path().c_str(), 1);
            OpenAlSink sink;
            bool ok = sink.has_device() && sink.resting();
            sink.play_beep();
            ok = ok && !sink.resting();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ok = ok && !sink.resting();  // the tone and a moment after it
            bool rested = false;
            for (int i = 0; i < 300 && !rested; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                rested = sink.resting();
            }
            ok = ok && rested;
            sink.play_beep();  // wakes it again
            ok = ok && !sink.resting();
            sink.close();
            finish(ok);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OpenAlSink, WithoutADeviceSaysSoOnceAndStaysSilent) {
    Conf conf("[general]\ndrivers = no-such-backend\n");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.path().c_str(), 1);
            OpenAlSink sink;
            sink.play_beep();
            sink.play_beep();
            finish(!sink.has_device());
        },
        ::testing::ExitedWithCode(0), "^orvane_lite: no audio output device could be opened; the beep will be silent\n$");
}

TEST(OpenAlSink, WritesTheToneToTheWaveDriver) {
    Conf conf("");
    const std::string wav = conf.dir() + "/out.wav";
    std::ofstream(conf.path()) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                                  "[wave]\nfile = " + wav + "\n";
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.path().c_str(), 1);
            OpenAlSink sink;
            sink.play_beep();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            sink.close();
            finish(sink.sample_rate_hz() == 44100);
        },
        ::testing::ExitedWithCode(0), "");
    // The file holds the tone: 156 periods of full-scale samples among silence.
    const std::string bytes = support::read_file(wav);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    size_t loud = 0;
    int peak = 0;
    for (size_t i = data + 8; i + 4 <= bytes.size(); i += 4) {
        const int16_t left = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (std::abs(left) > 1000) ++loud;
        peak = std::max(peak, std::abs(static_cast<int>(left)));
    }
    // 8777 frames of tone, of which all but those near the zero crossings are loud.
    EXPECT_GT(loud, 8000u);
    EXPECT_LT(loud, 8777u);
    EXPECT_GT(peak, 30000);
}

}  // namespace
