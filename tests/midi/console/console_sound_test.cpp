// The console's general volume as it sounds: the C major scale rendered by
// the built-in synthesizer offline on the virtual clock, read back by sox.

#include "console_fixture.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/console/playback_console.h"
#include "offline_synth.h"
#include "platform/sound_ports.h"
#include "platform/synth_output.h"
#include "player_fixture.h"

#include <cmath>
#include <filesystem>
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
// 50 ms of samples, in which a note is heard.
constexpr std::size_t kNoteWindow = 2205;
// The longest a piano note takes to reach the onset level, in ms.
constexpr double kAttackMs = 5.0;

class ConsoleSound : public PlayerFixture
{
protected:
    // Plays the scale with the console's general volume at `percent` and
    // gives the rendered left channel; `onsets` receives the note-ons'
    // sample indexes on the clock.
    std::vector<double> PlayScale(int percent, std::vector<std::size_t>& scheduled)
    {
        platform::QuietSoundLibraryLogs();
        std::string error;
        m_pSynth = platform::CFluidSynth::Load(platform::kDefaultSoundFont, error);
        EXPECT_NE(m_pSynth, nullptr) << error;
        if (m_pSynth == nullptr)
            return {};
        auto clock = std::make_unique<CVirtualTimerClock>();
        CVirtualTimerClock& virtualClock = *clock;
        auto output = std::make_unique<COfflineSynthOutput>(virtualClock, *m_pSynth);
        COfflineSynthOutput& rendered = *output;
        rendered.FollowVolume();
        platform::TimerLibrarySetup setup;
        setup.pClock = std::move(clock);
        setup.aPorts[0] = std::move(output);
        m_pLibrary = std::make_unique<platform::CTimerLibrary>(std::move(setup));
        m_pClock = &virtualClock;
        EXPECT_TRUE(m_pLibrary->InitializeDll());

        const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
        EXPECT_TRUE(doc->OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
        doc->MakeCurrent();
        {
            CPlaybackConsole console;
            console.Initialise(QRect());
            console.OnVolumeScroll(kScrollThumbPosition, percent);
        }
        const std::int64_t started = virtualClock.Now();
        doc->RealtimePlay();
        EXPECT_TRUE(Pump(*doc));
        for (const RecordedMidiMessage& message : rendered.Messages())
            if ((message.dwMessage & 0xF0) == 0x90 && ((message.dwMessage >> 16) & 0x7F) != 0)
                scheduled.push_back(static_cast<std::size_t>(
                    message.nTime * static_cast<std::int64_t>(kSampleRate) / 1'000'000'000));
        const std::int64_t end =
            rendered.Messages().empty() ? started : rendered.Messages().back().nTime;
        rendered.RenderUpTo(end + 500 * kMillisecond);
        const std::filesystem::path wav =
            std::filesystem::temp_directory_path() /
            ("orvanta-console-" + std::to_string(::getpid()) + ".wav");
        rendered.WriteWav(wav.string());
        std::vector<double> samples = ReadLeftChannel(wav.string());
        std::filesystem::remove(wav);
        // The console's volume stays with the process's output table.
        doc->GetPlayer().Stop(false);
        return samples;
    }
    void TearDown() override
    {
        GetOutputDeviceTable() = MidiOutputTable{};
        m_pLibrary.reset();
    }

    std::unique_ptr<platform::CFluidSynth> m_pSynth;
};
} // namespace

TEST_F(ConsoleSound, AtNoGeneralVolumeTheScaleIsSilent)
{
    std::vector<std::size_t> scheduled;
    const std::vector<double> samples = PlayScale(0, scheduled);
    ASSERT_FALSE(scheduled.empty());
    ASSERT_GT(samples.size(), scheduled.back()) << "sox read the file";
    double loudest = 0;
    for (const double sample : samples)
        loudest = std::max(loudest, std::fabs(sample));
    EXPECT_LT(loudest, kSilentLevel);
}

TEST_F(ConsoleSound, AtFullGeneralVolumeEveryNoteSounds)
{
    std::vector<std::size_t> scheduled;
    const std::vector<double> samples = PlayScale(100, scheduled);
    ASSERT_EQ(scheduled.size(), 8u);
    ASSERT_GT(samples.size(), scheduled.back() + kNoteWindow);
    // The scale starts from silence: its first onset follows the first
    // note-on within the piano's attack (3.8 ms with the General MIDI sound
    // font, in blocks of 64 samples).
    const std::vector<std::size_t> onsets = FindOnsets(samples, kOnsetLevel, kSilenceSamples);
    ASSERT_FALSE(onsets.empty());
    const double late =
        (static_cast<double>(onsets.front()) - static_cast<double>(scheduled.front())) /
        kSampleRate * 1000.0;
    EXPECT_GE(late, 0.0);
    EXPECT_LE(late, kAttackMs);
    // Every note is heard in the 50 ms after its note-on.
    for (std::size_t i = 0; i < scheduled.size(); ++i) {
        double loudest = 0;
        for (std::size_t j = scheduled[i]; j < scheduled[i] + kNoteWindow; ++j)
            loudest = std::max(loudest, std::fabs(samples[j]));
        EXPECT_GT(loudest, kOnsetLevel) << "note " << i;
    }
}
