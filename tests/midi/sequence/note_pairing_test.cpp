// The file reader pairs note-offs with their note-ons as it reads (without
// walking back through the track), and must give the same track as appending
// each event with InsertCopy, which walks back: the same events in the same
// order under the same handles, the same pairs, and the same notes removed.

#include "midi/sequence/midi_context.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/smf_file.h"
#include "midi_test_support.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

struct TrackEvent {
    std::uint32_t nDelta;
    std::uint8_t bStatus;
    std::uint8_t bData1;
    std::uint8_t bData2;
};

// A track chunk's data: the events (status always written), then the end
// of track.
Bytes trackData(const std::vector<TrackEvent>& events)
{
    Bytes data;
    for (const TrackEvent& e : events) {
        data.insert(data.end(), {static_cast<std::uint8_t>(e.nDelta), e.bStatus, e.bData1});
        if ((e.bStatus & 0xF0) != 0xC0)
            data.push_back(e.bData2);
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    return data;
}

Bytes oneTrackFile(const Bytes& data)
{
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Every event of the track in order: handle, time, status, channel, data,
// and the handle of a note's partner.
std::vector<std::string> eventsIn(const CMidiTrack& track)
{
    std::vector<std::string> lines;
    const CEventList& list = track.GetEvents();
    std::uint16_t h = list.GetHead();
    while (h != 0) {
        const std::uint16_t at = h;
        const auto* event = static_cast<const CMidiEvent*>(list.Step(h, true));
        std::string line = std::to_string(at) + " @" + std::to_string(event->GetAbsoluteTime()) +
                           " " + std::to_string(event->GetStatus()) + "/" +
                           std::to_string(event->GetChannel());
        if (event->IsNote()) {
            line += " key " + std::to_string(event->GetPitch()) +
                    (event->IsNoteOn() ? " on" : " off");
            const CMidiEvent* partner = static_cast<const CNoteEvent*>(event)->GetPartnerIn(track);
            line += partner != nullptr ? " with " + std::to_string(partner->GetHandle(0)) : " alone";
        }
        lines.push_back(line);
    }
    return lines;
}

// The notes of the track: "0-96 c0 k60" for a pair, "@20 c0 k60 on" or
// "... off" for a note-on or note-off left alone.
std::vector<std::string> pairsIn(const CMidiTrack& track)
{
    std::vector<std::string> notes;
    const CEventList& list = track.GetEvents();
    std::uint16_t h = list.GetHead();
    while (const auto* event = static_cast<const CMidiEvent*>(list.Step(h, true))) {
        if (!event->IsNote())
            continue;
        const std::string key =
            " c" + std::to_string(event->GetChannel()) + " k" + std::to_string(event->GetPitch());
        const CMidiEvent* partner = static_cast<const CNoteEvent*>(event)->GetPartnerIn(track);
        if (partner == nullptr)
            notes.push_back("@" + std::to_string(event->GetAbsoluteTime()) + key +
                            (event->IsNoteOn() ? " on" : " off"));
        else if (event->IsNoteOn())
            notes.push_back(std::to_string(event->GetAbsoluteTime()) + "-" +
                            std::to_string(partner->GetAbsoluteTime()) + key);
    }
    return notes;
}

// The track as the file reader makes it, and as InsertCopy makes it from the
// same events.
struct Readings {
    CMidiContext read;
    CMidiContext appended;

    Readings(const Bytes& data, bool overlap)
    {
        read.m_bOverlap = overlap;
        appended.m_bOverlap = overlap;
        EXPECT_TRUE(LoadMidiBytes(read, oneTrackFile(data), "pairs"));
        ReadEventsInto(appended, *appended.GetSequence().InsertTrack(0), data);
    }
    const CMidiTrack& Read() const { return *read.GetSequence().GetTrackBySlot(0); }
    const CMidiTrack& Appended() const { return *appended.GetSequence().GetTrackBySlot(0); }
};

TEST(NotePairingWhileReading, TrickyOrdersPairAsInsertCopyPairsThem)
{
    struct Row {
        const char* szName;
        std::vector<TrackEvent> aEvents;
        bool bOverlap;
        std::vector<std::string> aNotes;
    };
    const Row rows[] = {
        {"a note-on of velocity 0 ends the note",
         {{0, 0x90, 60, 100}, {96, 0x90, 60, 0}},
         false,
         {"0-96 c0 k60"}},
        {"overlapping notes of one key, kept under the overlap switch: the latest note-on "
         "ends first",
         {{0, 0x90, 60, 100}, {10, 0x90, 60, 100}, {10, 0x80, 60, 0}, {10, 0x80, 60, 0}},
         true,
         {"0-30 c0 k60", "10-20 c0 k60"}},
        {"overlapping notes of one key: the note inside the other goes",
         {{0, 0x90, 60, 100}, {10, 0x90, 60, 100}, {10, 0x80, 60, 0}, {10, 0x80, 60, 0}},
         false,
         {"0-30 c0 k60"}},
        {"three deep: the two inside go, latest first, and their handles serve again",
         {{0, 0x90, 60, 1},
          {1, 0x90, 60, 2},
          {1, 0x90, 60, 3},
          {1, 0x80, 60, 0},
          {1, 0x80, 60, 0},
          {1, 0x80, 60, 0},
          {1, 0x90, 61, 4},
          {1, 0x90, 62, 5}},
         false,
         {"0-5 c0 k60", "@6 c0 k61 on", "@7 c0 k62 on"}},
        {"a note-off with no note-on is refused",
         {{0, 0x80, 60, 0}, {10, 0x90, 60, 100}, {10, 0x80, 60, 0}},
         false,
         {"10-20 c0 k60"}},
        {"a note-off with no note-on stays alone under the overlap switch",
         {{0, 0x80, 60, 0}, {10, 0x90, 60, 100}, {10, 0x80, 60, 0}},
         true,
         {"@0 c0 k60 off", "10-20 c0 k60"}},
        {"a stray note-off takes no earlier note with it",
         {{0, 0x90, 60, 100}, {10, 0x80, 60, 0}, {10, 0x80, 60, 0}},
         false,
         {"0-10 c0 k60"}},
        {"notes left open at the end of the track stay alone",
         {{0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {10, 0x80, 64, 0}},
         false,
         {"@0 c0 k60 on", "0-10 c0 k64"}},
        {"the same key on two channels makes two notes",
         {{0, 0x90, 60, 100}, {5, 0x91, 60, 100}, {5, 0x80, 60, 0}, {5, 0x81, 60, 0}},
         false,
         {"0-10 c0 k60", "5-15 c1 k60"}},
        {"other events between do not matter",
         {{0, 0x90, 60, 100}, {5, 0xB0, 60, 7}, {0, 0xC0, 60, 0}, {5, 0x80, 60, 0}},
         false,
         {"0-10 c0 k60"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const Readings readings(trackData(row.aEvents), row.bOverlap);
        EXPECT_EQ(eventsIn(readings.Read()), eventsIn(readings.Appended()));
        EXPECT_EQ(pairsIn(readings.Read()), row.aNotes);
    }
}

// Random tracks of a few keys on two channels, with note-ons, note-offs,
// note-ons of velocity 0 and other events mixed: the reader's track is the
// track InsertCopy makes, event for event, with the overlap switch on and
// off.
TEST(NotePairingWhileReading, RandomTracksPairAsInsertCopyPairsThem)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::vector<TrackEvent> events;
        const int count = 1 + static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            const auto channel = static_cast<std::uint8_t>(random() % 2);
            const auto key = static_cast<std::uint8_t>(60 + random() % 3);
            const auto delta = static_cast<std::uint32_t>(random() % 3);
            switch (random() % 7) {
            case 0:
            case 1:
            case 2:
                events.push_back({delta, static_cast<std::uint8_t>(0x90 | channel), key, 100});
                break;
            case 3:
            case 4:
                events.push_back({delta, static_cast<std::uint8_t>(0x80 | channel), key, 64});
                break;
            case 5:
                events.push_back({delta, static_cast<std::uint8_t>(0x90 | channel), key, 0});
                break;
            default:
                events.push_back({delta, static_cast<std::uint8_t>(0xB0 | channel), 7, key});
                break;
            }
        }
        const Bytes data = trackData(events);
        for (bool overlap : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (overlap ? ", overlap" : ""));
            const Readings readings(data, overlap);
            ASSERT_EQ(eventsIn(readings.Read()), eventsIn(readings.Appended()));
        }
    }
}

} // namespace
