#include "smf_files.h"

#include <algorithm>
#include <iterator>

namespace
{

using Bytes = std::vector<std::uint8_t>;

void putWord(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes header(int format, int tracks, int division)
{
    Bytes file = {'M', 'T', 'h', 'd'};
    putWord(file, 6, 4);
    putWord(file, static_cast<std::uint32_t>(format), 2);
    putWord(file, static_cast<std::uint32_t>(tracks), 2);
    putWord(file, static_cast<std::uint32_t>(division), 2);
    return file;
}

void appendTrack(Bytes& file, const Bytes& data)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putWord(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

} // namespace

Bytes MillionEventsFile()
{
    constexpr int kTracks = 16;
    constexpr int kEventsPerTrack = 62500;
    Bytes file = header(1, kTracks, 480);
    for (int track = 0; track < kTracks; ++track) {
        Bytes data = {0x00, static_cast<std::uint8_t>(0x90 | track)};
        for (int i = 0; i < kEventsPerTrack - 1; i += 2) {
            const auto pitch = static_cast<std::uint8_t>(36 + (i / 2) % 48);
            if (i != 0)
                data.push_back(0x0A);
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
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 120 quarters a minute
        0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, // 4/4
        0x00, 0xFF, 0x59, 0x02, 0x00, 0x00,             // C major
    };
    int events = 3;
    for (int channel = 0; channel < kChannels; ++channel, ++events)
        data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0xC0 | channel),
                                 static_cast<std::uint8_t>(channel * 8)});
    // The notes, and the end of track.
    const int notes = (kEvents - events - 1) / 2;
    for (int chord = 0; chord * kChannels < notes; ++chord) {
        const int count = std::min(kChannels, notes - chord * kChannels);
        for (int channel = 0; channel < count; ++channel) {
            const auto pitch = static_cast<std::uint8_t>(48 + (chord * 5 + channel * 3) % 36);
            data.insert(data.end(), {static_cast<std::uint8_t>(channel == 0 ? 0x3C : 0x00),
                                     static_cast<std::uint8_t>(0x90 | channel), pitch, 0x60});
        }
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
        data.insert(data.end(), {0x90, pitch, 0x60});
        data.insert(data.end(), std::begin(kQuarter), std::end(kQuarter));
        data.insert(data.end(), {pitch, 0x00});
        data.insert(data.end(), std::begin(kQuarter), std::end(kQuarter));
        data.insert(data.end(), {0xB0, 0x07, static_cast<std::uint8_t>(64 + bar % 64)});
    }
    data.insert(data.end(), std::begin(kHalf), std::end(kHalf));
    data.insert(data.end(), {0xFF, 0x2F, 0x00});
    Bytes file = header(0, 1, 480);
    appendTrack(file, data);
    return file;
}

Bytes LongSilenceFile()
{
    Bytes file = header(0, 1, 96);
    appendTrack(file, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00,
                       0xFF, 0x2F, 0x00});
    return file;
}

Bytes GeneratedMidiFile(const std::string& kind)
{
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
