// The outputs the program plays through: the built-in synthesizer on port
// 0 (its volumes, its stream kept open across a stop) and the ALSA
// sequencer's ports after it. Machines without a sequencer (/dev/snd/seq)
// skip the port tests; nothing here needs a sound card.

#include "platform/alsa_midi_ports.h"
#include "platform/fluid_library.h"
#include "platform/shared_library.h"
#include "platform/sound_ports.h"
#include "platform/synth_output.h"
#include "platform/timer_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

bool hasSequencer()
{
    return std::filesystem::exists("/dev/snd/seq");
}

float peak(const std::vector<float>& samples)
{
    float loudest = 0;
    for (float sample : samples)
        loudest = std::max(loudest, std::fabs(sample));
    return loudest;
}

struct ChannelPeaks {
    float fLeft = 0;
    float fRight = 0;
};

// The loudest samples of each channel as `output` renders a little while.
ChannelPeaks renderPeaks(const platform::CSynthOutput& output)
{
    constexpr int kFrames = 4096;
    std::vector<float> left(kFrames, 0.0F);
    std::vector<float> right(kFrames, 0.0F);
    float* out[2] = {left.data(), right.data()};
    EXPECT_EQ(output.RenderInto(kFrames, 0, nullptr, 2, out), 0);
    return {peak(left), peak(right)};
}

} // namespace

TEST(SoundPortsTest, WithoutASequencerTheSynthesizerIsTheOnlyPort)
{
    if (hasSequencer())
        GTEST_SKIP() << "this machine has a sequencer";
    EXPECT_TRUE(platform::ListAlsaMidiOutputs().empty());
    EXPECT_TRUE(platform::ListAlsaMidiInputs().empty());
    platform::SoundPortsReport report;
    platform::TimerLibrarySetup setup;
    setup.aPorts = platform::MakeSoundPorts(platform::kDefaultSoundFont, &report);
    EXPECT_TRUE(report.strSynthError.empty()) << report.strSynthError;
    EXPECT_GT(report.tSynthLoad.count(), 0);
    EXPECT_EQ(report.nAlsaPorts, 0);
    const platform::CTimerLibrary library(std::move(setup));
    EXPECT_EQ(library.CountOutputPorts(), 1);
    EXPECT_EQ(library.OutputPortName(0), "Built-in Synthesizer");
}

TEST(SoundPortsTest, SequencerPortsFollowTheSynthesizer)
{
    if (!hasSequencer())
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq)";
    const std::vector<std::string> names = platform::ListAlsaMidiOutputs();
    platform::TimerOutputPorts ports = platform::MakeSoundPorts();
    for (std::size_t i = 0; i < names.size() && i + 1 < ports.size(); ++i) {
        ASSERT_NE(ports[i + 1], nullptr);
        EXPECT_EQ(ports[i + 1]->Name(), names[i]);
    }
    if (names.empty())
        GTEST_SKIP() << "the sequencer has no output port";
    platform::CAlsaMidiOutput port(names[0]);
    ASSERT_TRUE(port.Open()) << port.OpenError();
    port.Send(0x00403C90);
    port.Close();
    port.Release();
}

TEST(SoundPortsTest, PortThatIsGoneSaysSo)
{
    platform::QuietSoundLibraryLogs();
    platform::CAlsaMidiOutput port("Orvanta test port that no machine has");
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.OpenError().empty());
}

TEST(SynthOutputTest, VolumesScaleTheirChannels)
{
    platform::QuietSoundLibraryLogs();
    platform::SynthOutputSetup setup;
    setup.pSynth = platform::CFluidSynth::Load(platform::kDefaultSoundFont, setup.strLoadError);
    ASSERT_NE(setup.pSynth, nullptr) << setup.strLoadError;
    platform::CSynthOutput output(std::move(setup));
    output.SetVolume(40, 127);
    output.Send(0x90u | 60u << 8 | 100u << 16);
    const ChannelPeaks peaks = renderPeaks(output);
    ASSERT_GT(peaks.fRight, 0.01F) << "the note sounds";
    // The piano sits in the middle: only the volumes tell the channels apart.
    EXPECT_NEAR(peaks.fLeft / peaks.fRight, 40.0F / 127.0F, 0.02F);
}

// The installed library's entries with its render function counted.
struct CountedRenders {
    static int Process(fluid_synth_t* synth, int frames, int effects, float* fx[], int channels,
                       float* out[])
    {
        ++s_nCalls;
        return s_pProcess(synth, frames, effects, fx, channels, out);
    }
    static inline int s_nCalls = 0;
    static inline decltype(&fluid_synth_process) s_pProcess = nullptr;
};

// While nothing sounds the synthesizer renders nothing: the buffers stay
// zero and FluidSynth is not asked to render. A note renders while it and
// its echo last, and once they have died away the renders stop again.
TEST(SynthOutputTest, NothingSoundingRendersNothing)
{
    // Bounds only how long the echo may take to die away: 30 s of sound.
    constexpr int kMostBlocks = 320;
    platform::QuietSoundLibraryLogs();
    std::string error;
    const platform::FluidEntries* installed = platform::FluidLibrary(&error);
    ASSERT_NE(installed, nullptr) << error;
    platform::FluidEntries counted = *installed;
    CountedRenders::s_pProcess = installed->process;
    counted.process = &CountedRenders::Process;
    platform::SynthOutputSetup setup;
    setup.pSynth = platform::CFluidSynth::Load(platform::kDefaultSoundFont, setup.strLoadError,
                                               platform::kSynthSampleRate, nullptr, &counted);
    ASSERT_NE(setup.pSynth, nullptr) << setup.strLoadError;
    platform::CSynthOutput output(std::move(setup));
    CountedRenders::s_nCalls = 0;

    const ChannelPeaks quiet = renderPeaks(output);
    EXPECT_EQ(CountedRenders::s_nCalls, 0) << "nothing played yet";
    EXPECT_EQ(quiet.fLeft, 0.0F);
    EXPECT_EQ(quiet.fRight, 0.0F);

    output.Send(0x90u | 60u << 8 | 100u << 16);
    EXPECT_GT(renderPeaks(output).fRight, 0.01F) << "the note sounds";
    EXPECT_EQ(CountedRenders::s_nCalls, 1);
    output.Send(0x80u | 60u << 8);
    int blocks = 0;
    int before = -1;
    while (before != CountedRenders::s_nCalls && blocks < kMostBlocks) {
        before = CountedRenders::s_nCalls;
        renderPeaks(output);
        ++blocks;
    }
    ASSERT_LT(blocks, kMostBlocks) << "the synthesizer renders on after its notes ended";
    const ChannelPeaks after = renderPeaks(output);
    EXPECT_EQ(CountedRenders::s_nCalls, before) << "silence is not rendered";
    EXPECT_EQ(after.fLeft, 0.0F);
    EXPECT_EQ(after.fRight, 0.0F);
}

TEST(SynthOutputTest, MissingSoundFontFailsEveryOpenWithItsReason)
{
    platform::QuietSoundLibraryLogs();
    platform::SynthOutputSetup setup;
    setup.pSynth = platform::CFluidSynth::Load("/nonexistent/font.sf2", setup.strLoadError);
    EXPECT_EQ(setup.pSynth, nullptr);
    platform::CSynthOutput output(std::move(setup));
    EXPECT_FALSE(output.Open());
    EXPECT_EQ(output.OpenError(), "the sound font \"/nonexistent/font.sf2\" is missing");
    output.Send(0x00403C90); // dropped, harmless
    EXPECT_FALSE(output.Open());
}

// FluidSynth is opened when a synthesizer is first made; a library that
// cannot be opened, or that lacks what the program calls, is named with the
// reason in the message a playback shows, and fills no entry.
TEST(FluidLibraryTest, AnUnusableLibraryIsNamedWithItsReason)
{
    struct Case {
        const char* sharedName;
        const char* expectedStart;
    };
    const Case cases[] = {
        {"liborvanta-no-such-synthesizer.so.0",
         "the FluidSynth library (liborvanta-no-such-synthesizer.so.0) cannot be loaded: "},
        {"libm.so.6", "the FluidSynth library (libm.so.6) has no entry point fluid_set_log_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharedName);
        const platform::CSharedLibrary library(c.sharedName);
        platform::FluidEntries entries;
        std::string error;
        EXPECT_FALSE(platform::FindFluidEntries(library, c.sharedName, entries, error));
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0U) << error;
        EXPECT_EQ(entries.setLogFunction, nullptr);
        EXPECT_EQ(entries.newSettings, nullptr);
    }
}

TEST(FluidLibraryTest, TheInstalledLibraryGivesEveryEntry)
{
    std::string error;
    const platform::FluidEntries* fluid = platform::FluidLibrary(&error);
    ASSERT_NE(fluid, nullptr) << error;
    EXPECT_NE(fluid->deleteAudioDriver, nullptr);
    EXPECT_EQ(platform::FluidLibrary(), fluid) << "opened once";
}

// A synthesizer loading in the background waits until the program lets the
// loads begin; a port that needs it first lets them begin itself, so that a
// playback asked for at once does not wait forever.
TEST(SynthOutputTest, APortThatNeedsItsBackgroundSynthesizerGetsIt)
{
    platform::QuietSoundLibraryLogs();
    platform::SynthOutputSetup setup;
    setup.fLoading = platform::LoadSynthInBackground(platform::kDefaultSoundFont);
    platform::CSynthOutput output(std::move(setup));
    output.Send(0x90u | 60u << 8 | 100u << 16);
    EXPECT_GT(renderPeaks(output).fRight, 0.01F) << "the note sounds";
}

// Closing or releasing the port before anything needed its synthesizer does
// not wait for the load (the first start's About box releases the ports when
// its chime finds no sound device, and held the start until the sound font
// had loaded); a message sent needs it and waits. The load is deferred: it
// runs in the thread that first waits for it, and says so.
TEST(SynthOutputTest, ClosingAPortWhoseSynthesizerIsStillLoadingDoesNotWaitForIt)
{
    platform::QuietSoundLibraryLogs();
    struct Case {
        const char* name;
        void (*step)(platform::CSynthOutput&);
        bool waits;
    };
    const Case cases[] = {
        {"Close", [](platform::CSynthOutput& port) { port.Close(); }, false},
        {"Release", [](platform::CSynthOutput& port) { port.Release(); }, false},
        {"Send", [](platform::CSynthOutput& port) { port.Send(0x00403C90); }, true},
        {"Open", [](platform::CSynthOutput& port) { port.Open(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool waited = false;
        platform::SynthOutputSetup setup;
        setup.fLoading = std::async(std::launch::deferred, [&waited] {
            waited = true;
            return platform::LoadedSynth{nullptr, "not loaded in this test"};
        });
        platform::CSynthOutput port(std::move(setup));
        c.step(port);
        EXPECT_EQ(waited, c.waits);
        EXPECT_EQ(port.SynthIfLoaded(), nullptr);
        // Once the load has ended, closing finds it at once.
        EXPECT_EQ(port.Synth(), nullptr);
        EXPECT_TRUE(waited);
        port.Release();
    }
}

// The load takes its share of a busy core: with the program and other work
// keeping its one core busy, a port that needs its synthesizer still gets
// it. (At idle priority the load hardly ran there; the program, waiting for
// it or for the loader's lock it held, froze for minutes.)
TEST(SynthOutputTest, OnABusyCoreTheBackgroundSynthesizerStillLoads)
{
    // Bounds only how long a failing test takes to say so: the load itself
    // takes a second or two under the sanitizers.
    constexpr std::chrono::seconds kLoadTimeout{120};
    platform::QuietSoundLibraryLogs();
    // This thread, and the threads it starts, share one core.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    platform::SynthOutputSetup setup;
    setup.fLoading = platform::LoadSynthInBackground(platform::kDefaultSoundFont);
    platform::StartSynthLoads();
    const bool loaded = setup.fLoading.wait_for(kLoadTimeout) == std::future_status::ready;
    stop = true;
    busy.join();
    sched_setaffinity(0, sizeof before, &before);
    ASSERT_TRUE(loaded) << "the synthesizer did not load beside a busy thread";
    platform::CSynthOutput output(std::move(setup));
    output.Send(0x90u | 60u << 8 | 100u << 16);
    EXPECT_GT(renderPeaks(output).fRight, 0.01F) << "the note sounds";
}
