/*
 * Builds Standard MIDI Files in memory as inputs of different shapes: very many events, all
 * sixteen channels, very many bars, one huge delta time, and notated rhythms. The generators
 * collect a track's bytes up to its end-of-track event, and appendTrack then frames them behind
 * the header. Nothing is random, so the same call gives the same bytes. GeneratedMidiFile picks a
 * generator by name.
 */
#include "smf_files.h"

#include <algorithm>
#include <iterator>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Writes the low `bytes` bytes of the value, highest first, as MIDI files store numbers: 480 in
// two bytes is 01 E0. Higher bits are dropped.
void putWord(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The 6 is the length of the three 16-bit fields after it. `tracks` must equal the number of
// appendTrack calls that follow.
Bytes header(int format, int tracks, int division)
{
    Bytes file = {'M', 'T', 'h', 'd'};
    putWord(file, 6, 4);
    putWord(file, static_cast<std::uint32_t>(format), 2);
    putWord(file, static_cast<std::uint32_t>(tracks), 2);
    putWord(file, static_cast<std::uint32_t>(division), 2);
    return file;
}

// The length is taken from the finished data, so the end-of-track event must already be in it.
void appendTrack(Bytes& file, const Bytes& data)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putWord(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// Seven bits a byte, collected lowest first and then written in reverse, with the top bit set on
// all but the last byte. 480 gives 60, then 83, and is written 83 60; 0 still gives one byte.
void putVarLen(Bytes& out, std::uint32_t value)
{
    Bytes bytes = {static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0)
        bytes.push_back(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
}

} // namespace

// Each track has 31,250 passes of a note-on and its note-off, so 62,500 events, and 16 tracks make
// the million; the end-of-track events come on top.
Bytes MillionEventsFile()
{
    constexpr int kTracks = 16;
    constexpr int kEventsPerTrack = 62500;
    Bytes file = header(1, kTracks, 480);
    for (int track = 0; track < kTracks; ++track) {
        // The only status byte of the track's notes: all later ones use running status, which
        // keeps an event at three bytes. The leading 0 is the first note's delta, so the loop adds
        // none at i == 0.
        Bytes data = {0x00, static_cast<std::uint8_t>(0x90 | track)};
        for (int i = 0; i < kEventsPerTrack - 1; i += 2) {
            const auto pitch = static_cast<std::uint8_t>(36 + (i / 2) % 48);
            if (i != 0)
                data.push_back(0x0A);
            // A note-on with velocity 0 ends the note; a real note-off would need its own status
            // byte.
            data.insert(data.end(), {pitch, 0x50, 0x0A, pitch, 0x00});
        }
        data.insert(data.end(), kEndOfTrack.begin(), kEndOfTrack.end());
        appendTrack(file, data);
    }
    return file;
}

Bytes SixteenChannelsFile()
{
    constexpr int kEvents = 60000;
    constexpr int kChannels = 16;
    Bytes data = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 120 quarters a minute
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, // 4/4
        0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,             // C major
    };
    // Starts at the three meta events above and reaches 19 with the program changes. That leaves
    // (60000 - 19 - 1) / 2 = 29,990 notes of two events each, the 1 being the end of track.
    int events = 3;
    for (int channel = 0; channel < kChannels; ++channel, ++events)
        data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0xC0 | channel),
                                 static_cast<std::uint8_t>(channel * 8)});
    // The notes, and the end of track.
    const int notes = (kEvents - events - 1) / 2;
    // 1,874 full chords and a last one of 6 notes, which `count` cuts short.
    for (int chord = 0; chord * kChannels < notes; ++chord) {
        const int count = std::min(kChannels, notes - chord * kChannels);
        for (int channel = 0; channel < count; ++channel) {
            const auto pitch = static_cast<std::uint8_t>(48 + (chord * 5 + channel * 3) % 36);
            data.insert(data.end(), {static_cast<std::uint8_t>(channel == 0 ? 0x3C : 0x00),
                                     static_cast<std::uint8_t>(0x90 | channel), pitch, 0x60});
        }
        // The pitch formula must match the one above, or the notes would not be released. Only
        // channel 0 carries the 60 ticks, so the chord ends together.
        for (int channel = 0; channel < count; ++channel) {
            const auto pitch = static_cast<std::uint8_t>(48 + (chord * 5 + channel * 3) % 36);
            data.insert(data.end(), {static_cast<std::uint8_t>(channel == 0 ? 0x3C : 0x00),
                                     static_cast<std::uint8_t>(0x90 | channel), pitch, 0x00});
        }
    }
    data.insert(data.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes file = header(0, 1, 480);
    appendTrack(file, data);
    return file;
}

// A bar is 1,920 ticks: a quarter note, a quarter rest, a volume change at tick 960, then a half
// bar of silence that is written as the delta of the next bar's note.
Bytes LongSongFile()
{
    constexpr int kBars = 20000;
    constexpr std::uint8_t kQuarter[] = {0x83, 0x60}; // 480 ticks
    constexpr std::uint8_t kHalf[] = {0x87, 0x40};    // 960 ticks
    Bytes data = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 120 quarters a minute
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, // 4/4
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const auto pitch = static_cast<std::uint8_t>(48 + bar % 24);
        // The note starts where the last bar's half bar of rest ends.
        if (bar == 0)
            data.push_back(0x00);
        else
            data.insert(data.end(), std::begin(kHalf), std::end(kHalf));
        // The status is repeated in each bar because the control change at the end of the bar
        // before replaced the running status. The note's end below can still leave it out.
        data.insert(data.end(), {0x90, pitch, 0x60});
        data.insert(data.end(), std::begin(kQuarter), std::end(kQuarter));
        data.insert(data.end(), {pitch, 0x00});
        data.insert(data.end(), std::begin(kQuarter), std::end(kQuarter));
        data.insert(data.end(), {0xB0, 0x07, static_cast<std::uint8_t>(64 + bar % 64)});
    }
    // Fills the last bar, so the track ends on a barline at 20,000 * 1,920 ticks. This delta is
    // why kEndOfTrack, with its delta of 0, is not used here.
    data.insert(data.end(), std::begin(kHalf), std::end(kHalf));
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    Bytes file = header(0, 1, 480);
    appendTrack(file, data);
    return file;
}

// The first delta, FF FF FF 7F, is 268,435,455 ticks, the largest a MIDI file allows. One note of
// 96 ticks, a quarter at this division, follows it.
Bytes LongSilenceFile()
{
    Bytes file = header(0, 1, 96);
    appendTrack(file, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF,
                       0x2F, 0x00});
    return file;
}

// Track 0 holds only tempo and meter; each staff then has its own track and channel. Beats 1 and 2
// are sixteenths, beat 3 a triplet, and beat 4 two eighths or a note held over the barline.
Bytes NotationFile(int measures)
{
    constexpr int kStaves = 8;
    constexpr int kQuarter = 480;
    constexpr int kMeasure = 4 * kQuarter;
    Bytes file = header(1, kStaves + 1, kQuarter);
    appendTrack(file, {
                          0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // 120 a minute
                          0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, // 4/4
                          0x00, 0xFF, 0x2F, 0x00,
                      });
    struct Event {
        int tick;
        int on; // note-offs first at a tick
        int key;
    };
    for (int staff = 0; staff < kStaves; ++staff) {
        std::vector<Event> events;
        // Stacks `heads` notes a major third apart, each with its own on and off event. The events
        // come out of time order and are sorted later.
        auto note = [&](int start, int length, int key, int heads) {
            for (int h = 0; h < heads; ++h) {
                events.push_back({start, 1, key + 4 * h});
                events.push_back({start + length, 0, key + 4 * h});
            }
        };
        const int base = 48 + 3 * staff;
        for (int m = 0; m < measures; ++m) {
            const int t = m * kMeasure;
            const bool odd = m % 2 == 1;
            const int key = base + m % 12;
            for (int i = 0; i < 4; ++i)
                note(t + i * kQuarter / 4, kQuarter / 4, key + i, odd ? 1 : 2);
            for (int i = 0; i < 4; ++i)
                note(t + kQuarter + i * kQuarter / 4, kQuarter / 4, key + 2 + i, 2);
            for (int i = 0; i < 3; ++i)
                note(t + 2 * kQuarter + i * kQuarter / 3, kQuarter / 3, key + i, 2);
            // An odd measure's last note lasts two beats and so reaches into the next measure. The
            // final measure takes the eighths instead, so nothing sounds past its end.
            if (odd && m + 1 < measures) {
                note(t + 3 * kQuarter, 2 * kQuarter, key + 7, 2);
            } else {
                note(t + 3 * kQuarter, kQuarter / 2, key + 5, 2);
                note(t + 3 * kQuarter + kQuarter / 2, kQuarter / 2, key + 3, 2);
            }
        }
        // The sort has to come before the deltas are taken, which would be negative otherwise.
        // With offs first, a key that ends and starts again at one tick is not cut off by its own
        // earlier note-off.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.on < b.on;
        });
        Bytes data;
        int now = 0;
        for (const Event& e : events) {
            putVarLen(data, static_cast<std::uint32_t>(e.tick - now));
            now = e.tick;
            data.insert(data.end(), {static_cast<std::uint8_t>((e.on ? 0x90 : 0x80) | staff),
                                     static_cast<std::uint8_t>(e.key & 0x7F),
                                     static_cast<std::uint8_t>(e.on ? 0x50 : 0x40)});
        }
        data.insert(data.end(), kEndOfTrack.begin(), kEndOfTrack.end());
        appendTrack(file, data);
    }
    return file;
}

// An unknown kind gives an empty vector, which the caller can tell from a file, since each
// generator writes at least a header.
Bytes GeneratedMidiFile(const std::string& kind)
{
    if (kind == "notation")
        return NotationFile();
    if (kind == "million")
        return MillionEventsFile();
    if (kind == "channels")
        return SixteenChannelsFile();
    if (kind == "bars")
        return LongSongFile();
    if (kind == "silence")
        return LongSilenceFile();
    return {};
}
