// Playback that sounds: the song that mido wrote (woodblock and side stick
// by turns, every 300 ms, a tempo change halfway, controller 7 = 0 before a
// silent last note) played by the player into the built-in synthesizer,
// rendered offline on the virtual clock and through FluidSynth's "file"
// driver on the real clock, the samples read back by sox.

#include "offline_synth.h"
#include "platform/sound_ports.h"
#include "platform/synth_output.h"
#include "player_fixture.h"

#include <cmath>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{

constexpr std::int64_t kMillisecond = 1'000'000;
constexpr double kSampleRate = platform::kSynthSampleRate;
// -40 dBFS: a note has started; -60 dBFS: nothing to hear.
const double kOnsetLevel = std::pow(10.0, -40.0 / 20.0);
const double kSilentLevel = std::pow(10.0, -60.0 / 20.0);
// An onset needs 20 ms below the onset level before it.
constexpr std::size_t kSilenceSamples = 882;
// The song: 16 notes 300 ms apart from 600 ms, then the silent one.
constexpr int kSoundingNotes = 16;

std::size_t sampleAt(std::int64_t time)
{
    return static_cast<std::size_t>(time * static_cast<std::int64_t>(kSampleRate) / 1'000'000'000);
}

std::filesystem::path scratchFile(const char* name)
{
    return std::filesystem::temp_directory_path() /
           (std::string("orvanta-sound-") + std::to_string(::getpid()) + "-" + name);
}

class SoundTest : public PlayerFixture
{
protected:
    static std::unique_ptr<platform::CFluidSynth> LoadSynth()
    {
        std::string error;
        std::unique_ptr<platform::CFluidSynth> synth =
            platform::CFluidSynth::Load(platform::kDefaultSoundFont, error);
        EXPECT_NE(synth, nullptr) << error;
        return synth;
    }
};

} // namespace

TEST_F(SoundTest, OfflineRenderSoundsEveryNoteWithinThreeMillisecondsOfItsTime)
{
    platform::QuietSoundLibraryLogs();
    const std::unique_ptr<platform::CFluidSynth> synth = LoadSynth();
    ASSERT_NE(synth, nullptr);
    auto clock = std::make_unique<CVirtualTimerClock>();
    CVirtualTimerClock& virtualClock = *clock;
    auto output = std::make_unique<COfflineSynthOutput>(virtualClock, *synth);
    COfflineSynthOutput& rendered = *output;
    platform::TimerLibrarySetup setup;
    setup.pClock = std::move(clock);
    setup.aPorts[0] = std::move(output);
    m_pLibrary = std::make_unique<platform::CTimerLibrary>(std::move(setup));
    m_pClock = &virtualClock;
    ASSERT_TRUE(m_pLibrary->InitializeDll());

    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("sound.mid"), false));
    const std::int64_t started = virtualClock.Now();
    doc->RealtimePlay();
    ASSERT_TRUE(Pump(*doc));
    ASSERT_FALSE(doc->IsActive());

    // The note-ons left on the schedule: 600 ms, then every 300 ms, across
    // the tempo change.
    std::vector<std::int64_t> scheduled;
    for (const RecordedMidiMessage& message : rendered.Messages()) {
        if ((message.dwMessage & 0xF0) == 0x90 && ((message.dwMessage >> 16) & 0x7F) != 0)
            scheduled.push_back(message.nTime - started);
    }
    ASSERT_EQ(scheduled.size(), static_cast<std::size_t>(kSoundingNotes + 1));
    for (std::size_t i = 0; i < scheduled.size(); ++i)
        EXPECT_EQ(scheduled[i], (600 + 300 * static_cast<std::int64_t>(i)) * kMillisecond) << i;

    rendered.RenderUpTo(started + scheduled.back() + 500 * kMillisecond);
    const std::filesystem::path wav = scratchFile("offline.wav");
    rendered.WriteWav(wav.string());
    const std::vector<double> samples = ReadLeftChannel(wav.string());
    std::filesystem::remove(wav);
    ASSERT_GT(samples.size(), sampleAt(started + scheduled.back() + 300 * kMillisecond))
        << "sox read the file";

    const std::vector<std::size_t> onsets = FindOnsets(samples, kOnsetLevel, kSilenceSamples);
    ASSERT_EQ(onsets.size(), static_cast<std::size_t>(kSoundingNotes));
    for (int i = 0; i < kSoundingNotes; ++i) {
        const double late =
            (static_cast<double>(onsets[static_cast<std::size_t>(i)]) -
             static_cast<double>(sampleAt(started + scheduled[static_cast<std::size_t>(i)]))) /
            kSampleRate * 1000.0;
        EXPECT_GE(late, 0.0) << "note " << i;
        EXPECT_LE(late, 3.0) << "note " << i;
    }
    // Controller 7 = 0 before the last note: nothing to hear.
    const std::size_t last = sampleAt(started + scheduled.back());
    double loudest = 0;
    for (std::size_t i = last; i < samples.size(); ++i)
        loudest = std::max(loudest, std::fabs(samples[i]));
    EXPECT_LT(loudest, kSilentLevel);
}

TEST_F(SoundTest, FileDriverOnTheRealClockSoundsEveryNoteInOrder)
{
    platform::QuietSoundLibraryLogs();
    platform::SynthOutputSetup synthSetup;
    synthSetup.pSynth = LoadSynth();
    ASSERT_NE(synthSetup.pSynth, nullptr);
    const std::filesystem::path raw = scratchFile("driver.raw");
    synthSetup.aDrivers = {"file"};
    // The file driver takes no process function.
    synthSetup.bScaleByVolume = false;
    ASSERT_TRUE(synthSetup.pSynth->SetString("audio.file.name", raw.string()));
    ASSERT_TRUE(synthSetup.pSynth->SetString("audio.file.type", "raw"));
    auto output = std::make_unique<platform::CSynthOutput>(std::move(synthSetup));
    platform::CSynthOutput& synthOutput = *output;
    platform::TimerLibrarySetup setup;
    setup.aPorts[0] = std::move(output);
    platform::CTimerLibrary library(std::move(setup));
    ASSERT_TRUE(library.InitializeDll());
    MidDocServices services;
    services.pTimer = &library;
    services.pWindow = &m_Window;
    CMidDoc doc(services);
    ASSERT_TRUE(doc.OpenMidiFile(Song("sound.mid"), false));
    // The second half: eight notes after the tempo change and the silent one.
    doc.m_nPlayPosition = 480;
    doc.PlayFrom(false, false);
    ASSERT_TRUE(doc.IsActive()) << synthOutput.OpenError();
    while (doc.IsActive()) {
        for (const PostedMessage& message : m_Window.Drain())
            HandTimerMessage(doc, message);
        std::this_thread::yield();
    }
    // The mask drops the port: the driver closes its file.
    library.MidiMessage(0x99000000u, 0);

    const std::vector<double> samples =
        ReadLeftChannel(raw.string(), "-t raw -r 44100 -e signed -b 16 -c 2");
    std::filesystem::remove(raw);
    const std::vector<std::size_t> onsets = FindOnsets(samples, kOnsetLevel, kSilenceSamples);
    // Each of the eight notes after 20 ms of silence (a loaded machine may
    // render the driver's blocks late, so the gaps between them are not
    // measured here; the benchmark reports the onsets' lateness).
    EXPECT_EQ(onsets.size(), 8u);
}

TEST_F(SoundTest, OutputThatCannotOpenIsNamedWithItsReason)
{
    platform::QuietSoundLibraryLogs();
    struct Row {
        const char* name;
        bool loadFont;
        const char* reason;
    };
    const Row rows[] = {
        {"missing sound font", false, "is missing"},
        {"no audio device", true, "no audio device answers"},
    };
    for (const Row& row : rows) {
        platform::SynthOutputSetup synthSetup;
        if (row.loadFont) {
            synthSetup.pSynth = LoadSynth();
            // A device that no machine has.
            ASSERT_TRUE(
                synthSetup.pSynth->SetString("audio.alsa.device", "orvanta-no-such-device"));
        } else {
            synthSetup.pSynth =
                platform::CFluidSynth::Load("/nonexistent/orvanta.sf2", synthSetup.strLoadError);
        }
        synthSetup.aDrivers = {"alsa"};
        platform::TimerLibrarySetup setup;
        setup.aPorts[0] = std::make_unique<platform::CSynthOutput>(std::move(synthSetup));
        platform::CTimerLibrary library(std::move(setup));
        ASSERT_TRUE(library.InitializeDll());
        MidDocServices services;
        services.pTimer = &library;
        services.pControls = &m_Controls;
        services.pWindow = &m_Window;
        CMidDoc doc(services);
        ASSERT_TRUE(doc.OpenMidiFile(Song("sound.mid"), false)) << row.name;
        const std::size_t shown = m_Box.Calls().size();
        m_Controls.m_aCalls.clear();
        doc.RealtimePlay();
        EXPECT_FALSE(doc.IsActive()) << row.name << ": with none open the start ends";
        ASSERT_EQ(m_Box.Calls().size(), shown + 1) << row.name;
        const std::string text = m_Box.Calls().back().Text();
        EXPECT_EQ(text.rfind("The MIDI output \"Built-in Synthesizer\" cannot be opened:\n", 0), 0u)
            << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        EXPECT_FALSE(m_Controls.Of("Notify").empty());
    }
}
