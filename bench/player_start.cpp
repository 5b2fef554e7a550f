// The player of a MIDI document on the real clock:
//
//   PlayPause    from idle on a 64-track song of one million events: how long
//                the call takes (target 2 ms) and how long until its first
//                note-on reaches a recording output (target 3 ms);
//   Relocate     of a playing song to its middle (target 20 ms);
//   SynthLoad    the built-in synthesizer and its sound font, each timed
//                apart (target 300 ms together);
//   Onsets       a woodblock every 300 ms played into the synthesizer and
//                through FluidSynth's "file" driver: each onset (first sample
//                above -40 dBFS after 20 ms below it) against the time its
//                note-on left, median and worst, in ms. The file driver
//                renders in real time in blocks of 64 frames, so a note
//                that leaves inside a block sounds from the next one.
//
// The songs are written here as Standard MIDI Files into the temporary
// folder and opened as the program opens them.
//
// Measured in a release build on cores 2-7 of a virtual machine that other
// builds kept busy (load 8 to 11 on 8 cores):
//   PlayPause returns in 0.34 ms, its first note-on arrives after 0.41 ms;
//   Relocate to the middle 16.6 ms (the cursor seeks every track from its
//   head); the synthesizer 2.4 ms and the sound font 22.6 ms;
//   onsets 0.58 ms late at the median and 0.97 ms at worst.

#include "bench_target.h"
#include "midi/playback/mid_doc.h"
#include "platform/fluid_synth.h"
#include "platform/message_target.h"
#include "platform/sound_ports.h"
#include "platform/synth_output.h"
#include "platform/timer_clock.h"
#include "platform/timer_library.h"
#include "support/recording_midi_output.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kTracks = 64;
constexpr int kNotesPerTrack = 7812; // 64 x (7812 x 2 + 1) = 1,000,000 events
constexpr int kTicksPerQuarter = 96;

double millisecondsOf(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// ---- Songs as Standard MIDI Files ---------------------------------------------------

void putVarLen(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        bytes.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    bytes.push_back(groups[0]);
}

void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct TimedEvent {
    std::uint32_t nTick;
    std::vector<std::uint8_t> aBytes;
};

std::vector<std::uint8_t> trackChunk(std::vector<TimedEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.nTick < b.nTick; });
    std::vector<std::uint8_t> body;
    std::uint32_t last = 0;
    for (const TimedEvent& event : events) {
        putVarLen(body, event.nTick - last);
        body.insert(body.end(), event.aBytes.begin(), event.aBytes.end());
        last = event.nTick;
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    putWord(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::filesystem::path writeSong(const char* name, const std::vector<std::vector<TimedEvent>>& tracks)
{
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    putWord(file, static_cast<std::uint32_t>(tracks.size()), 2);
    putWord(file, kTicksPerQuarter, 2);
    for (const auto& track : tracks) {
        const std::vector<std::uint8_t> chunk = trackChunk(track);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("orvanta-bench-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

std::filesystem::path bigSong()
{
    std::vector<std::vector<TimedEvent>> tracks;
    for (int track = 0; track < kTracks; ++track) {
        std::vector<TimedEvent> events;
        const auto channel = static_cast<std::uint8_t>(track % 16 == 9 ? 0 : track % 16);
        for (int i = 0; i < kNotesPerTrack; ++i) {
            const auto tick = static_cast<std::uint32_t>(i * 24 + track % 24);
            const auto note = static_cast<std::uint8_t>(36 + (i + track) % 48);
            events.push_back({tick, {static_cast<std::uint8_t>(0x90 | channel), note, 80}});
            events.push_back({tick + 20, {static_cast<std::uint8_t>(0x80 | channel), note, 0}});
        }
        tracks.push_back(std::move(events));
    }
    return writeSong("big.mid", tracks);
}

// A woodblock every 300 ms (48 ticks at 100 a minute) from 600 ms on.
constexpr int kOnsetNotes = 12;
std::filesystem::path woodblockSong()
{
    std::vector<TimedEvent> events = {{0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}}, {0, {0xC0, 115}}};
    for (int i = 0; i < kOnsetNotes; ++i) {
        const auto tick = static_cast<std::uint32_t>(96 + 48 * i);
        events.push_back({tick, {0x90, 76, 110}});
        events.push_back({tick + 16, {0x80, 76, 0}});
    }
    return writeSong("woodblock.mid", {events});
}

// The messages a document would hand to the main frame, queued.
class CWindowQueue : public platform::IMessageTarget
{
public:
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override
    {
        const std::lock_guard lock(m_Mutex);
        m_aQueue.push_back({message, wParam, lParam});
    }
    // Hands the queued messages to `doc`, as the main frame does.
    void Pump(CMidDoc& doc)
    {
        std::vector<Queued> messages;
        {
            const std::lock_guard lock(m_Mutex);
            messages.swap(m_aQueue);
        }
        for (const Queued& message : messages) {
            if (message.nMessage == 0x506)
                doc.SetPlayPosition(static_cast<int>(message.wParam), message.lParam);
            else if (message.nMessage == 0x507 || message.nMessage == 0x508)
                doc.OnTimerTakenEvent(message.nMessage == 0x508);
        }
    }

private:
    struct Queued {
        std::uint32_t nMessage;
        std::uint32_t wParam;
        std::int32_t lParam;
    };
    std::mutex m_Mutex;
    std::vector<Queued> m_aQueue;
};

// The big song open in a document over a library on the steady clock with a
// recording output on port 0; made once, as opening it is not measured.
struct BigSongPlayer {
    platform::CSteadyTimerClock* pClock = nullptr;
    CRecordingMidiOutput* pOutput = nullptr;
    std::unique_ptr<platform::CTimerLibrary> pLibrary;
    CWindowQueue window;
    std::unique_ptr<CMidDoc> pDoc;

    BigSongPlayer()
    {
        auto clock = std::make_unique<platform::CSteadyTimerClock>();
        pClock = clock.get();
        auto output = std::make_unique<CRecordingMidiOutput>(*pClock, "Recorder");
        pOutput = output.get();
        platform::TimerLibrarySetup setup;
        setup.pClock = std::move(clock);
        setup.aPorts[0] = std::move(output);
        pLibrary = std::make_unique<platform::CTimerLibrary>(std::move(setup));
        pLibrary->InitializeDll();
        MidDocServices services;
        services.pTimer = pLibrary.get();
        services.pWindow = &window;
        pDoc = std::make_unique<CMidDoc>(services);
        const std::filesystem::path path = bigSong();
        pDoc->OpenMidiFile(path.string(), false);
        std::filesystem::remove(path);
    }
};

BigSongPlayer& bigSongPlayer()
{
    static BigSongPlayer player;
    return player;
}

std::int64_t firstNoteOnAfter(const CRecordingMidiOutput& output, std::size_t from)
{
    const std::vector<RecordedMidiMessage> messages = output.Messages();
    for (std::size_t i = from; i < messages.size(); ++i) {
        const std::uint32_t word = messages[i].dwMessage;
        if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) != 0)
            return messages[i].nTime;
    }
    return -1;
}

void BM_PlayPause(benchmark::State& state)
{
    bench::DescribeRun(
        state, "play from idle on a million-event song",
        {bench::AtMost("return_ms", 2, "ms"), bench::AtMost("first_note_ms", 3, "ms")});
    BigSongPlayer& player = bigSongPlayer();
    CMidDoc& doc = *player.pDoc;
    double returned = 0;
    double firstNote = 0;
    for (auto _ : state) {
        doc.Stop();
        const std::size_t before = player.pOutput->Count();
        const std::int64_t started = player.pClock->Now();
        doc.PlayPause(false);
        const std::int64_t back = player.pClock->Now();
        std::int64_t note = -1;
        while ((note = firstNoteOnAfter(*player.pOutput, before)) < 0)
            std::this_thread::yield();
        returned += static_cast<double>(back - started) / 1e6;
        firstNote += static_cast<double>(note - started) / 1e6;
        doc.Stop();
        player.window.Pump(doc);
        player.pOutput->Clear();
    }
    state.counters["return_ms"] = benchmark::Counter(returned, benchmark::Counter::kAvgIterations);
    state.counters["first_note_ms"] =
        benchmark::Counter(firstNote, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayPause)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Relocate(benchmark::State& state)
{
    bench::DescribeRun(state, "a playing song relocated to its middle",
                       {bench::TimeAtMost(20, "ms")});
    BigSongPlayer& player = bigSongPlayer();
    CMidDoc& doc = *player.pDoc;
    const std::int32_t middle = kNotesPerTrack * 24 / 2;
    for (auto _ : state) {
        state.PauseTiming();
        doc.Stop();
        doc.PlayPause(false);
        state.ResumeTiming();
        doc.GetPlayer().Relocate(middle);
        state.PauseTiming();
        doc.Stop();
        player.window.Pump(doc);
        player.pOutput->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Relocate)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SynthLoad(benchmark::State& state)
{
    bench::DescribeRun(state, "built-in synthesizer and sound font loaded",
                       {bench::TimeAtMost(300, "ms")});
    platform::QuietSoundLibraryLogs();
    double synth = 0;
    double font = 0;
    for (auto _ : state) {
        std::string error;
        platform::SynthLoadTimes times;
        const std::unique_ptr<platform::CFluidSynth> loaded = platform::CFluidSynth::Load(
            platform::kDefaultSoundFont, error, platform::kSynthSampleRate, &times);
        if (loaded == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        synth += millisecondsOf(times.tSynth);
        font += millisecondsOf(times.tSoundFont);
    }
    state.counters["synth_ms"] = benchmark::Counter(synth, benchmark::Counter::kAvgIterations);
    state.counters["sound_font_ms"] = benchmark::Counter(font, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SynthLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The synthesizer's port with the time each note-on left and the time the
// driver started.
class CStampedSynth : public platform::IMidiOutput
{
public:
    explicit CStampedSynth(std::unique_ptr<platform::CSynthOutput> synth) : m_pSynth(std::move(synth)) {}
    // The driver starts writing as it opens: the time before the open is
    // its first sample's (early by the open's own duration at most).
    bool Open() override
    {
        const Clock::time_point opening = Clock::now();
        const bool opened = m_pSynth->Open();
        if (opened && !m_tOpened)
            m_tOpened = opening;
        return opened;
    }
    void Close() override { m_pSynth->Close(); }
    void Send(std::uint32_t message) override
    {
        if ((message & 0xF0) == 0x90 && ((message >> 16) & 0x7F) != 0) {
            const std::lock_guard lock(m_Mutex);
            m_aNoteOns.push_back(Clock::now());
        }
        m_pSynth->Send(message);
    }
    std::string Name() const override { return m_pSynth->Name(); }
    void Release() override { m_pSynth->Release(); }

    std::unique_ptr<platform::CSynthOutput> m_pSynth;
    std::optional<Clock::time_point> m_tOpened;
    std::mutex m_Mutex;
    std::vector<Clock::time_point> m_aNoteOns;
};

void BM_Onsets(benchmark::State& state)
{
    bench::DescribeRunByCounter(state, "lateness of played onsets through the synthesizer",
                                "median_late_ms", "ms");
    platform::QuietSoundLibraryLogs();
    const std::filesystem::path song = woodblockSong();
    const std::filesystem::path raw = std::filesystem::temp_directory_path() /
                                      ("orvanta-bench-" + std::to_string(::getpid()) + ".raw");
    std::vector<double> lateness;
    for (auto _ : state) {
        platform::SynthOutputSetup synthSetup;
        synthSetup.pSynth = platform::CFluidSynth::Load(platform::kDefaultSoundFont,
                                                        synthSetup.strLoadError);
        if (synthSetup.pSynth == nullptr) {
            state.SkipWithError(synthSetup.strLoadError.c_str());
            return;
        }
        synthSetup.pSynth->SetString("audio.file.name", raw.string());
        synthSetup.pSynth->SetString("audio.file.type", "raw");
        synthSetup.aDrivers = {"file"};
        synthSetup.bScaleByVolume = false;
        auto stamped = std::make_unique<CStampedSynth>(
            std::make_unique<platform::CSynthOutput>(std::move(synthSetup)));
        CStampedSynth& synth = *stamped;
        platform::TimerLibrarySetup setup;
        setup.aPorts[0] = std::move(stamped);
        platform::CTimerLibrary library(std::move(setup));
        library.InitializeDll();
        CWindowQueue window;
        MidDocServices services;
        services.pTimer = &library;
        services.pWindow = &window;
        CMidDoc doc(services);
        doc.OpenMidiFile(song.string(), false);
        doc.PlayPause(false);
        while (doc.IsActive()) {
            window.Pump(doc);
            std::this_thread::yield();
        }
        library.MidiMessage(0x99000000u, 0);

        std::ifstream file(raw, std::ios::binary);
        std::vector<double> left;
        std::int16_t frame[2];
        while (file.read(reinterpret_cast<char*>(frame), sizeof frame))
            left.push_back(frame[0] / 32768.0);
        const double level = std::pow(10.0, -40.0 / 20.0);
        constexpr std::size_t kSilence = 882;
        std::size_t quiet = kSilence;
        std::vector<double> onsets;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (std::fabs(left[i]) <= level) {
                ++quiet;
                continue;
            }
            if (quiet >= kSilence)
                onsets.push_back(static_cast<double>(i) * 1000.0 / platform::kSynthSampleRate);
            quiet = 0;
        }
        const std::lock_guard lock(synth.m_Mutex);
        if (!synth.m_tOpened || onsets.size() != synth.m_aNoteOns.size()) {
            state.SkipWithError("not every note sounded");
            return;
        }
        for (std::size_t i = 0; i < onsets.size(); ++i)
            lateness.push_back(onsets[i] - millisecondsOf(synth.m_aNoteOns[i] - *synth.m_tOpened));
    }
    std::filesystem::remove(song);
    std::filesystem::remove(raw);
    std::sort(lateness.begin(), lateness.end());
    state.counters["median_late_ms"] = lateness[lateness.size() / 2];
    state.counters["worst_late_ms"] = lateness.back();
}
BENCHMARK(BM_Onsets)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
