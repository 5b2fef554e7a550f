// Event bodies read from and written to in-memory byte streams: one table of
// reads (every status family, the refusals, the escape form of system
// exclusive, lyrics and tempo), one of writes (running status, channel maps,
// transposition, lyric verses), and the heap data of system exclusive and
// meta events with their copies.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/system_events.h"
#include "midi_test_support.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Works for inline and heap data alike, since GetDataBlock covers both. The caller gives the
// length, so zeros inside the data are kept, and an event without data gives an empty string.
std::string text(const CMidiEvent& event, std::uint32_t length)
{
    const std::uint8_t* block = event.GetDataBlock();
    return block != nullptr ? std::string(reinterpret_cast<const char*>(block), length) : "";
}

// One body to read, starting with its delta time, and the checks for the resulting event. The
// checks get the context because reading a parameter needs it.
struct ReadRow {
    const char* name;
    Bytes bytes;
    // Null: the body must be refused.
    std::function<void(CMidiContext&, CMidiEvent&)> check;
};

TEST(EventRead, EveryStatusFamilyAndItsRefusals)
{
    const ReadRow rows[] = {
        {"note-on",
         {0x00, 0x93, 0x3C, 0x40},
         [](CMidiContext&, CMidiEvent& e) {
             ASSERT_NE(AsNoteEvent(&e), nullptr);
             EXPECT_TRUE(e.IsNoteOn());
             // The status byte 0x93 is split: the upper half is the status 0x90 and the lower half
             // channel 3.
             EXPECT_EQ(e.GetStatus(), 0x90);
             EXPECT_EQ(e.GetChannel(), 3);
             EXPECT_EQ(e.GetPitch(), 60);
             EXPECT_EQ(e.GetVelocity(), 64);
             // Neither this value nor the source id appears in the bytes; they are what a freshly
             // read note starts with.
             EXPECT_EQ(e.GetBaseVelocity(), 120);
             EXPECT_EQ(e.GetSourceId(), 255);
         }},
        {"note-on of velocity 0 is a note-off",
         {0x00, 0x90, 0x3C, 0x00},
         [](CMidiContext&, CMidiEvent& e) {
             // The stored status stays 0x90. Only the velocity makes it a note-off, so code that
             // looks at the status alone would take it for a note-on.
             EXPECT_EQ(e.GetStatus(), 0x90);
             EXPECT_TRUE(e.IsNoteOff());
         }},
        {"note-off",
         {0x00, 0x8F, 0x3C, 0x40},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_EQ(e.GetStatus(), 0x80);
             EXPECT_EQ(e.GetChannel(), 15);
             EXPECT_TRUE(e.IsNoteOff());
         }},
        {"poly pressure",
         {0x00, 0xA1, 0x3D, 0x22},
         [](CMidiContext& ctx, CMidiEvent& e) {
             EXPECT_EQ(typeid(e), typeid(CPolyPressureEvent));
             EXPECT_EQ(e.GetParam(ctx, kParamData1), 0x3D);
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 0x22);
         }},
        {"control change at tick 16",
         {0x10, 0xB2, 0x07, 0x64},
         [](CMidiContext& ctx, CMidiEvent& e) {
             EXPECT_TRUE(e.IsController(7));
             EXPECT_EQ(e.GetAbsoluteTime(), 16);
             EXPECT_EQ(e.GetParam(ctx, kParamChannel), 2);
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 100);
         }},
        {"program change",
         {0x00, 0xC5, 0x28},
         [](CMidiContext& ctx, CMidiEvent& e) {
             EXPECT_TRUE(e.IsProgram());
             // The program number is the first and only data byte of the message, yet it is read
             // as kParamData2. Channel pressure does the same with its value.
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 40);
         }},
        {"channel pressure",
         {0x00, 0xD0, 0x33},
         [](CMidiContext& ctx, CMidiEvent& e) {
             EXPECT_EQ(typeid(e), typeid(CChannelPressureEvent));
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 0x33);
         }},
        {"pitch bend 0x2000 is data (0, 64)",
         {0x00, 0xE0, 0x00, 0x40},
         [](CMidiContext& ctx, CMidiEvent& e) {
             auto& bend = dynamic_cast<CPitchBendEvent&>(e);
             EXPECT_EQ(bend.GetData1(), 0);
             EXPECT_EQ(bend.GetData2(), 64);
             // The low seven bits come first in the stream, so data (0, 64) combines to 64 * 128 +
             // 0 = 8192, which is 0x2000.
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 8192);
         }},
        {"system exclusive of 4 bytes is inline",
         {0x00, 0xF0, 0x04, 0x7E, 0x7F, 0x09, 0xF7},
         [](CMidiContext&, CMidiEvent& e) {
             auto& sysex = dynamic_cast<CSysExEvent&>(e);
             EXPECT_EQ(sysex.GetLength(), 4u);
             // GetData and GetDataLength report heap data only. For inline bytes they give null
             // and 0, while GetLength and GetDataBlock still describe the contents.
             EXPECT_EQ(e.GetData(), nullptr);
             EXPECT_EQ(e.GetDataLength(), 0u);
             EXPECT_EQ(text(e, 4), "\x7E\x7F\x09\xF7");
         }},
        {"system exclusive of 5 bytes is on the heap",
         {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_NE(e.GetData(), nullptr);
             // The fifth byte is one too many for the inline space. The closing 0xF7 counts
             // towards the length here as in the row before.
             EXPECT_EQ(e.GetDataLength(), 5u);
             EXPECT_EQ(text(e, 5), "\x7E\x7F\x06\x01\xF7");
         }},
        {"0xF7 escape carries its length and bytes",
         {0x00, 0xF7, 0x03, 0xF3, 0x01, 0xF8},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_EQ(e.GetStatus(), 0xF7);
             EXPECT_EQ(dynamic_cast<CSysExEvent&>(e).GetLength(), 3u);
             EXPECT_EQ(text(e, 3), "\xF3\x01\xF8");
         }},
        {"system exclusive longer than the chunk is refused",
         {0x00, 0xF0, 0x85, 0x00, 0x01},
         nullptr},
        {"meta longer than the chunk is refused", {0x00, 0xFF, 0x01, 0x8F, 0x7F, 0x41}, nullptr},
        {"time code",
         {0x00, 0xF1, 0x35},
         [](CMidiContext&, CMidiEvent& e) {
             // The single data byte is split in two: 0x35 gives type 3 from its upper half and
             // value 5 from its lower half.
             auto& code = dynamic_cast<CTimeCodeEvent&>(e);
             EXPECT_EQ(code.m_bType, 3);
             EXPECT_EQ(code.m_bValue, 5);
         }},
        {"song position",
         {0x00, 0xF2, 0x01, 0x02},
         [](CMidiContext&, CMidiEvent& e) {
             auto& position = dynamic_cast<CSongPositionEvent&>(e);
             EXPECT_EQ(position.m_bLsb, 1);
             EXPECT_EQ(position.m_bMsb, 2);
         }},
        {"song select",
         {0x00, 0xF3, 0x07},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_EQ(dynamic_cast<CSongSelectEvent&>(e).m_bSong, 7);
         }},
        {"0xF4 is refused", {0x00, 0xF4}, nullptr},
        {"0xF5 is refused", {0x00, 0xF5}, nullptr},
        {"0xF6 is a simple event",
         {0x00, 0xF6},
         [](CMidiContext& ctx, CMidiEvent& e) {
             EXPECT_EQ(typeid(e), typeid(CSimpleEvent));
             EXPECT_EQ(e.GetStatus(), 0xF6);
             // The low half of a system status is no channel, so 0xF6 must answer 0 and not 6.
             EXPECT_EQ(e.GetParam(ctx, kParamChannel), 0);
         }},
        {"0xFE is a simple event",
         {0x00, 0xFE},
         [](CMidiContext&, CMidiEvent& e) { EXPECT_EQ(e.GetStatus(), 0xFE); }},
        {"a lyric loses its trailing zeros",
         {0x00, 0xFF, 0x05, 0x04, 'l', 'a', 0x00, 0x00},
         [](CMidiContext&, CMidiEvent& e) {
             auto& meta = dynamic_cast<CMetaEvent&>(e);
             // The declared length is 4, but two trailing zeros are cut off, leaving "la".
             EXPECT_EQ(meta.GetLength(), 2u);
             EXPECT_EQ(e.GetData(), nullptr);
             EXPECT_EQ(text(e, 2), "la");
         }},
        {"a trimmed lyric of 4 moves inline",
         {0x00, 0xFF, 0x05, 0x06, 'w', 'o', 'r', 'd', 0x00, 0x00},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_EQ(dynamic_cast<CMetaEvent&>(e).GetLength(), 4u);
             // Six bytes were declared, more than fit inline. After trimming, four remain, and
             // these must no longer occupy a heap block.
             EXPECT_EQ(e.GetData(), nullptr);
             EXPECT_EQ(text(e, 4), "word");
         }},
        {"a text keeps its zeros",
         {0x00, 0xFF, 0x01, 0x03, 'a', 0x00, 0x00},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_EQ(dynamic_cast<CMetaEvent&>(e).GetLength(), 3u);
         }},
        {"tempo of 500000",
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
         [](CMidiContext& ctx, CMidiEvent& e) {
             // The bytes 07 A1 20 make 458752 + 41216 + 32 = 500000 microseconds for a quarter
             // note. The player's word carries that number below its top byte 0x89.
             EXPECT_EQ(e.GetPlayMessage(ctx, 0), 0x89000000u | 500000u);
             std::uint32_t tempo = 0;
             // Starts at -1 so that the 0 expected below proves the time was written. Values the
             // caller does not want are passed as null.
             std::int32_t time = -1;
             EXPECT_TRUE(e.GetTimingValues(ctx, &time, &tempo, nullptr, nullptr, nullptr, nullptr));
             // The timing value is the inverse of the file's number: 10^12 / 500000 = 2000000. The
             // parameter below is in beats a minute: 60000000 / 500000 = 120.
             EXPECT_EQ(tempo, 2000000u);
             EXPECT_EQ(time, 0);
             EXPECT_EQ(e.GetParam(ctx, kParamData2), 120);
         }},
        // Its delta carries the silence after the last event: LilyPond and
        // csvmidi end their tempo tracks so.
        {"end of track keeps its delta, the track's length",
         {0x60, 0xFF, 0x2F, 0x00},
         [](CMidiContext&, CMidiEvent& e) {
             EXPECT_TRUE(e.IsEndOfTrack());
             EXPECT_EQ(e.GetAbsoluteTime(), 0x60);
         }},
        {"a status in a data byte drops the event", {0x00, 0x90, 0x3C, 0x90}, nullptr},
        {"a body cut short is refused", {0x00, 0xC0}, nullptr},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own context, stream and reader, so running status and elapsed time
        // cannot pass from one body to the next.
        CMidiContext ctx;
        CMemoryByteStream stream(row.bytes);
        CMidiFile file(stream);
        // The limit is what lets the reader refuse a body that claims too much. In the system
        // exclusive row 0x85 0x00 means 5 * 128 = 640 bytes with one left; in the meta row 0x8F
        // 0x7F means 15 * 128 + 127 = 2047.
        file.SetReadLimit(row.bytes.size());
        std::unique_ptr<CMidiEvent> event = ReadOneEvent(file);
        // A row without checks expects a refusal, which shows as a null event.
        if (!row.check) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(file.m_nEventsRead, 1u);
        row.check(ctx, *event);
    }
}

TEST(EventRead, TheEventFactoryCoversEveryStatus)
{
    // The factory gives an event even for 0xF4 and 0xF5, as a CSimpleEvent. Refusing those two is
    // the work of the reader, as the rows of the test above show.
    for (int status = 0x80; status <= 0xFF; ++status) {
        std::unique_ptr<CMidiEvent> event(NewEventForStatus(static_cast<std::uint8_t>(status)));
        ASSERT_NE(event, nullptr);
        const std::type_info& type = typeid(*event);
        // The order of the cases matters: 0xF7 and 0xFF are also above 0xF3 and must be caught
        // first. For 0xA0 to 0xEF and 0xF1 to 0xF3 the expected type is the made one, so these are
        // held only to giving an event.
        const std::type_info& expected = status < 0xA0                      ? typeid(CNoteEvent)
                                         : status == 0xF0 || status == 0xF7 ? typeid(CSysExEvent)
                                         : status == 0xFF                   ? typeid(CMetaEvent)
                                         : status > 0xF3                    ? typeid(CSimpleEvent)
                                                                            : type;
        EXPECT_EQ(type, expected) << status;
    }
}

TEST(EventRead, AnIllegalF4InARealFileIsDroppedAndTheScaleFollows)
{
    const Bytes track = FirstTrackOf("test-illegal-message-f4.mid");
    // FirstTrackOf gives no bytes when the file cannot be had. The test then fails with a clear
    // message instead of comparing empty lists.
    if (track.empty())
        FAIL() << "the MIDI test data is missing";
    MidiFixture f;
    ReadEventsInto(f.m_ctx, *f.m_pTrack, track);
    std::vector<int> pitches;
    int simple = 0;
    for (CMidiEvent* e : f.Events()) {
        if (e->IsNoteOn())
            pitches.push_back(e->GetPitch());
        // The factory would turn 0xF4 into a CSimpleEvent, so a count of 0 shows that the illegal
        // status left no event in the track.
        simple += typeid(*e) == typeid(CSimpleEvent) ? 1 : 0;
    }
    EXPECT_EQ(pitches, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
    // The full scale above shows that reading went on in step after the dropped byte; no note was
    // lost or shifted.
    EXPECT_EQ(simple, 0);
    EXPECT_TRUE(f.Events().back()->IsEndOfTrack());
}

TEST(EventRead, RunningStatusSurvivesAMetaEventInARealFile)
{
    for (const char* fixture :
         {"test-running-status-metaevent.mid", "test-running-status-sysex.mid"}) {
        SCOPED_TRACE(fixture);
        const Bytes track = FirstTrackOf(fixture);
        if (track.empty())
            FAIL() << "the MIDI test data is missing";
        MidiFixture f;
        ReadEventsInto(f.m_ctx, *f.m_pTrack, track);
        std::vector<int> pitches;
        int paired = 0;
        for (CMidiEvent* e : f.Events()) {
            if (e->IsNoteOn())
                pitches.push_back(e->GetPitch());
            // Counts the note-ons that found their note-off. Pitches alone would not show a
            // note-off misread after the interruption, but a missing partner would.
            paired += e->IsNoteOn() && e->GetPartner(f.m_ctx) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(pitches, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
        EXPECT_EQ(paired, 8);
    }
}

// The events to write are built by a function given the row's fixture, so a row can set a channel
// map or a transposition first. The verse is left out by rows that have no lyric for another
// verse.
struct WriteRow {
    const char* name;
    std::function<std::vector<std::unique_ptr<CMidiEvent>>(MidiFixture&)> build;
    Bytes expected;
    int verse = 1;
};

// The bytes are moved into a stream that dies on return, so the event must hold all its data
// itself by then. A refused body gives null.
std::unique_ptr<CMidiEvent> readFrom(Bytes bytes)
{
    CMemoryByteStream stream(std::move(bytes));
    CMidiFile file(stream);
    return ReadOneEvent(file);
}

// Each body is read by a reader of its own, so its delta is its time.
std::vector<std::unique_ptr<CMidiEvent>> events(std::initializer_list<Bytes> bodies)
{
    // Because each body has a new reader, running status is not available here: each must spell
    // out its status byte. Dropping repeated ones is left to the writer under test.
    std::vector<std::unique_ptr<CMidiEvent>> list;
    for (const Bytes& body : bodies)
        list.push_back(readFrom(body));
    return list;
}

TEST(EventWrite, BodiesWithRunningStatusMapsAndVerses)
{
    const WriteRow rows[] = {
        {"pitch bend 0x2000 writes (0, 64)",
         [](MidiFixture&) {
             return events({{0x00, 0xE0, 0x00, 0x40}});
         },
         {0x00, 0xE0, 0x00, 0x40}},
        {"a control change after another on the same channel drops its status",
         [](MidiFixture&) {
             // The second event is at time 16, so its delta is 16 - 0 = 0x10. Its status equals
             // the last one written and is left out.
             return events({{0x00, 0xB0, 0x07, 0x64}, {0x10, 0xB0, 0x0A, 0x40}});
         },
         {0x00, 0xB0, 0x07, 0x64, 0x10, 0x0A, 0x40}},
        {"after system exclusive the status is written again",
         [](MidiFixture&) {
             // The third event has the same status as the first, but the system exclusive between
             // them ends running status, so 0xB0 is written a second time.
             return events({{0x00, 0xB0, 0x07, 0x64},
                            {0x00, 0xF0, 0x02, 0x01, 0xF7},
                            {0x00, 0xB0, 0x07, 0x60}});
         },
         {0x00, 0xB0, 0x07, 0x64, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xB0, 0x07, 0x60}},
        {"after a meta event the status is written again",
         [](MidiFixture&) {
             return events({{0x00, 0x90, 0x3C, 0x40},
                            {0x00, 0xFF, 0x01, 0x01, 'x'},
                            {0x00, 0x90, 0x3E, 0x40}});
         },
         {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x90, 0x3E, 0x40}},
        {"the 0xF7 escape writes its length and bytes",
         [](MidiFixture&) {
             return events({{0x05, 0xF7, 0x02, 0xF3, 0x01}});
         },
         {0x05, 0xF7, 0x02, 0xF3, 0x01}},
        {"system messages",
         [](MidiFixture&) {
             // Each of these statuses is written in full, and none of the data bytes is changed by
             // channel maps or transposition.
             return events(
                 {{0x00, 0xF1, 0x35}, {0x00, 0xF2, 0x01, 0x02}, {0x00, 0xF3, 0x07}, {0x00, 0xF8}});
         },
         {0x00, 0xF1, 0x35, 0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x07, 0x00, 0xF8}},
        {"end of track writes nothing",
         [](MidiFixture&) {
             return events({{0x00, 0xFF, 0x2F, 0x00}});
         },
         {}},
        {"lyric verse 2 writes its second syllable",
         [](MidiFixture&) {
             // The byte 0x19 separates the verses: "Hel" is verse 1 and "lo" verse 2. The written
             // length is 2, that of the chosen syllable and not the 6 bytes of the whole text.
             return events({{0x00, 0xFF, 0x05, 0x06, 'H', 'e', 'l', 0x19, 'l', 'o'}});
         },
         {0x00, 0xFF, 0x05, 0x02, 'l', 'o'},
         2},
        {"lyric verse 3 writes nothing",
         [](MidiFixture&) {
             // The text has only two syllables, so for verse 3 the whole event is left out, delta
             // included.
             return events({{0x00, 0xFF, 0x05, 0x06, 'H', 'e', 'l', 0x19, 'l', 'o'}});
         },
         {},
         3},
        {"lyric \"_\" writes an empty syllable",
         [](MidiFixture&) {
             // The underscore stands for a syllable without text. Unlike a missing verse it still
             // writes an event, with length 0.
             return events({{0x00, 0xFF, 0x05, 0x03, 'a', 0x19, '_'}});
         },
         {0x00, 0xFF, 0x05, 0x00},
         2},
        {"a mapped channel is written, the event's own is kept",
         [](MidiFixture& f) {
             f.m_pTrack->SetChannelMapEntry(2, 0x15); // port 1, channel 5
             auto list = events({{0x00, 0xB2, 0x07, 0x64}});
             // The event was read on its own and never inserted in a track, so it must be given
             // the track's slot before the writer can find the channel map of that track.
             list[0]->SetTrackSlot(0);
             return list;
         },
         {0x00, 0xB5, 0x07, 0x64}},
        {"transposition beyond 127 is clamped",
         [](MidiFixture& f) {
             // The pitch 0x78 is 120, and 120 + 12 = 132 would not fit a data byte, so 127 is
             // written.
             f.m_ctx.ChannelSettings(0).chTranspose = 12;
             return events({{0x00, 0x90, 0x78, 0x40}});
         },
         {0x00, 0x90, 0x7F, 0x40}},
        {"transposition below 0 is clamped",
         [](MidiFixture& f) {
             // Here 2 - 5 = -3, which is raised to 0; unclamped it could wrap to some high value.
             f.m_ctx.ChannelSettings(0).chTranspose = -5;
             return events({{0x00, 0x90, 0x02, 0x40}});
         },
         {0x00, 0x90, 0x00, 0x40}},
        {"transposition within range moves the pitch",
         [](MidiFixture& f) {
             // The pitch goes from 60 down to 48, which is 0x30 in the expected bytes.
             f.m_ctx.ChannelSettings(0).chTranspose = -12;
             return events({{0x00, 0x90, 0x3C, 0x40}});
         },
         {0x00, 0x90, 0x30, 0x40}},
        {"a tied note writes nothing",
         [](MidiFixture&) {
             auto list = events({{0x00, 0x90, 0x3C, 0x40}});
             // A tied note continues one that is already sounding, so a note-on of its own would
             // strike it again.
             list[0]->SetTied(true);
             return list;
         },
         {}},
        {"data bytes of 0x80 or more are clamped",
         [](MidiFixture&) {
             auto list = events({{0x00, 0xB0, 0x07, 0x64}});
             // From the low byte up this sets status 0xB0 and data 0xFF and 0xC8. Both data bytes
             // have the top bit set and would read as statuses in a file, so each is written as
             // 0x7F.
             list[0]->SetFromMessage(0x00C8FFB0);
             return list;
         },
         {0x00, 0xB0, 0x7F, 0x7F}},
        {"an event earlier than the last one written goes out with delta 0",
         [](MidiFixture&) {
             // The times are 64 and 16, and a delta of 16 - 64 = -48 cannot be written, so it
             // becomes 0. The second event also drops its status, equal to the one before.
             return events({{0x40, 0xC0, 0x01}, {0x10, 0xC0, 0x02}});
         },
         {0x40, 0xC0, 0x01, 0x00, 0x02}},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, because some rows change the channel settings or the map and
        // would affect those after them.
        MidiFixture f;
        std::vector<std::unique_ptr<CMidiEvent>> list = row.build(f);
        // The writer takes plain pointers and does not own the events; list keeps them alive until
        // the comparison is done.
        std::vector<const CMidiEvent*> pointers;
        for (auto& e : list) {
            // A body that was refused on reading would be null here. This stops the test before
            // the writer is handed one.
            ASSERT_NE(e, nullptr);
            pointers.push_back(e.get());
        }
        EXPECT_EQ(WriteEvents(f.m_ctx, pointers, row.verse), row.expected);
    }
}

TEST(EventData, SystemExclusiveClonesOwnTheirData)
{
    // Lengths 4 and 5 lie on either side of the inline limit, so both ways of storing the bytes
    // are cloned.
    for (std::uint32_t length : {4u, 5u}) {
        SCOPED_TRACE(length);
        auto original = std::make_unique<CSysExEvent>();
        const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
        ASSERT_TRUE(original->SetBytes(bytes, length));
        EXPECT_EQ(original->GetData() != nullptr, length == 5);
        CMidiObjectPtr copy = original->Clone();
        // The cast takes over the ownership from copy, so the clone is freed once, through this
        // pointer.
        const std::unique_ptr<CSysExEvent> clone = MidiObjectCast<CSysExEvent>(copy);
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone->GetDataBlock(), original->GetDataBlock());
        // First the original's bytes are overwritten and then the original is destroyed. A clone
        // sharing its block would show 99 as first byte or point to freed memory.
        const_cast<std::uint8_t*>(original->GetDataBlock())[0] = 99;
        original.reset();
        EXPECT_EQ(clone->GetLength(), length);
        EXPECT_EQ(std::memcmp(clone->GetDataBlock(), bytes, length), 0);
    }
}

TEST(EventData, CopyFromLeavesTheDestinationItsOwnCopy)
{
    const std::uint8_t name[] = "a long track name";
    // The destination starts with two inline bytes and receives 17, which need the heap, so the
    // copy has to change the way the data is stored.
    CMetaEvent destination(kMetaText, 2, reinterpret_cast<const std::uint8_t*>("ab"));
    // sizeof counts the terminating zero of the literal, so 1 is taken off here and in the checks
    // below.
    auto source = std::make_unique<CMetaEvent>(kMetaTrackName, sizeof name - 1, name);
    source->SetTimeOffset(480);
    EXPECT_TRUE(destination.CopyFrom(*source));
    source.reset(); // the copy outlives its source
    EXPECT_EQ(destination.GetType(), kMetaTrackName);
    EXPECT_EQ(destination.GetLength(), sizeof name - 1);
    EXPECT_EQ(destination.GetTimeOffset(), 480);
    EXPECT_EQ(std::memcmp(destination.GetDataBlock(), name, sizeof name - 1), 0);

    CMetaEvent kept(kMetaText, sizeof name - 1, name);
    CMetaEvent other;
    EXPECT_TRUE(other.CopyFrom(kept));
    // With both events alive, different addresses show that each has a block of its own. If they
    // shared one, it would be freed twice at the end of the test.
    EXPECT_NE(other.GetDataBlock(), kept.GetDataBlock());
    EXPECT_EQ(kept.GetLength(), sizeof name - 1);
}

TEST(EventData, FailedHeapCopiesChangeNothing)
{
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CSysExEvent source;
    source.SetBytes(bytes, 8);
    CSysExEvent destination;
    // Two bytes fit inline, so the destination has good contents that a failed copy could spoil.
    destination.SetBytes(bytes, 2);
    SetMidiAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(source.Clone(), nullptr);
    // The copy needs a heap block for its 8 bytes. It must get that block before touching the
    // destination, or the old length of 2 would be lost.
    EXPECT_FALSE(destination.CopyFrom(source));
    EXPECT_EQ(destination.GetLength(), 2u);
    // A meta event whose heap block cannot be had holds no data rather than
    // a length its inline bytes cannot back.
    CMetaEvent meta(kMetaText, 8, bytes);
    EXPECT_EQ(meta.GetLength(), 0u);
    EXPECT_EQ(meta.GetDataBlock(), nullptr);
    SetMidiAllocFailure({});
}

TEST(MetaEvent, SyllablesAreNumberedFromOne)
{
    // n is the syllable asked for and answer the number returned. The two differ when n is beyond
    // the last syllable, and the answer is then the number of syllables there are.
    struct Row {
        const char* name;
        std::string data;
        int n;
        int answer;
        std::uint32_t start;
        std::uint32_t length;
    };
    // In "Hel\x19lo" the separator is at index 3, so the second syllable starts at 4 and is 2
    // long.
    const Row rows[] = {
        {"first of two", "Hel\x19lo", 1, 1, 0, 3},
        {"second of two", "Hel\x19lo", 2, 2, 4, 2},
        {"beyond the last gives the count", "Hel\x19lo", 3, 2, 0, 0},
        {"an empty lyric holds one empty syllable", "", 1, 1, 0, 0},
        {"a trailing separator ends with an empty one", "a\x19", 2, 2, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMetaEvent lyric(kMetaLyric, static_cast<std::uint32_t>(row.data.size()),
                         reinterpret_cast<const std::uint8_t*>(row.data.data()));
        std::uint32_t start = 0;
        // Starts at 99 so that an expected length of 0 proves the call wrote it.
        std::uint32_t length = 99;
        EXPECT_EQ(lyric.Syllable(row.n, start, length), row.answer);
        EXPECT_EQ(length, row.length);
        // An empty syllable has no first byte to point at, so its start is compared only when
        // there is some text.
        if (row.length != 0) {
            EXPECT_EQ(start, row.start);
        }
    }
}

TEST(MetaEvent, TimingValuesAndPlayerWords)
{
    CMidiContext ctx;
    // Three zero bytes are a complete tempo event with an impossible value. All three answers
    // below match those for 500000, the default.
    const std::uint8_t zeroTempo[3] = {0, 0, 0};
    CMetaEvent tempo0(kMetaTempo, 3, zeroTempo);
    std::uint32_t tempo = 0;
    // A tempo of 0 counts as the default, never as a divisor of 0.
    EXPECT_TRUE(tempo0.GetTimingValues(ctx, nullptr, &tempo, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(tempo, 2000000u);
    EXPECT_EQ(tempo0.GetPlayMessage(ctx, 0), 0x89000000u | 500000u);
    EXPECT_EQ(tempo0.GetParam(ctx, kParamData2), 120);

    const std::uint8_t shortTempo[2] = {7, 0xA1};
    // With two of the three bytes missing a last one there is no tempo to read. This is treated
    // differently from a value of 0: no default is used, and both calls report that there is
    // nothing.
    CMetaEvent badTempo(kMetaTempo, 2, shortTempo);
    EXPECT_EQ(badTempo.GetParam(ctx, kParamData2), kNoParam);
    EXPECT_FALSE(
        badTempo.GetTimingValues(ctx, nullptr, &tempo, nullptr, nullptr, nullptr, nullptr));

    // A 3/8 measure: the second byte is a power of two, 2^3 = 8, and is handed out as the power
    // itself. The third byte, 24, does not appear in the player's word.
    const std::uint8_t sig[4] = {3, 3, 24, 8};
    CMetaEvent timeSig(kMetaTimeSignature, 4, sig);
    int numerator = 0;
    int power = 0;
    EXPECT_TRUE(
        timeSig.GetTimingValues(ctx, nullptr, nullptr, &numerator, &power, nullptr, nullptr));
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(power, 3);
    EXPECT_EQ(timeSig.GetPlayMessage(ctx, 0), 0x93030308u);

    // The first byte is signed: 0xFD is -3, three flats. The second byte, 1, marks the key as
    // minor.
    const std::uint8_t flats[2] = {0xFD, 1};
    CMetaEvent keySig(kMetaKeySignature, 2, flats);
    int key = 0;
    bool minor = false;
    EXPECT_TRUE(keySig.GetTimingValues(ctx, nullptr, nullptr, nullptr, nullptr, &key, &minor));
    EXPECT_EQ(key, -3);
    EXPECT_TRUE(minor);
    EXPECT_EQ(keySig.GetParam(ctx, kParamData2), -3);

    CMetaEvent lyric(kMetaLyric, 1, reinterpret_cast<const std::uint8_t*>("a"));
    // The word for a lyric carries no text, only its top byte; a track name below gives 0, nothing
    // for the player.
    EXPECT_EQ(lyric.GetPlayMessage(ctx, 0), 0x9F000000u);
    EXPECT_EQ(lyric.GetParam(ctx, 7), kTextParam);
    EXPECT_EQ(lyric.GetParamCount(), 8);
    CMetaEvent name(kMetaTrackName, 1, reinterpret_cast<const std::uint8_t*>("a"));
    EXPECT_EQ(name.GetPlayMessage(ctx, 0), 0u);
    EXPECT_EQ(name.GetParam(ctx, kParamData2), kTextParam);
    EXPECT_EQ(name.GetParam(ctx, kParamStatus), kNoParam);
}

TEST(MetaEvent, TempoMarkersReplaceOnlyMarkersOfACommonValue)
{
    // Each row sets the bar and the last tempo byte of two events. A bar of -1 makes the event a
    // marker, whose value is then compared bit by bit and not as a number.
    struct Row {
        const char* name;
        int bar;
        std::uint8_t value;
        int otherBar;
        std::uint8_t otherValue;
        bool same;
    };
    // For two markers 1 & 3 = 1 leaves a common bit and they match, while 1 & 2 = 0 does not. A
    // bar of 0 on one side matches whatever the other side is.
    const Row rows[] = {
        {"either at bar 0", 0, 0x10, -1, 1, true},
        {"two real tempos", 3, 0x10, 5, 0x20, true},
        {"a real tempo and a marker", 3, 0x10, -1, 1, false},
        {"markers sharing a bit", -1, 1, -1, 3, true},
        {"markers without a common bit", -1, 1, -1, 2, false},
        {"a marker and a real tempo", -1, 1, 4, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint8_t a[3] = {0, 0, row.value};
        const std::uint8_t b[3] = {0, 0, row.otherValue};
        CMetaEvent tempo(kMetaTempo, 3, a);
        CMetaEvent other(kMetaTempo, 3, b);
        tempo.SetBar(row.bar);
        other.SetBar(row.otherBar);
        EXPECT_EQ(tempo.IsSameKind(other), row.same);
    }
    // Outside tempos the type decides: a text and a lyric differ even though both are empty.
    CMetaEvent text(kMetaText, 0, nullptr);
    CMetaEvent lyric(kMetaLyric, 0, nullptr);
    EXPECT_FALSE(text.IsSameKind(lyric));
}

} // namespace
