// The content of measures in a score's MIDI mirror: controllers and lyrics
// placed from their measure events and moving with them, tempo, and time and
// key signatures at the partners of the first stave.

#include "midi/conversion/midi_measure_content.h"
#include "midi/sequence/meta_event.h"
#include "mirror_fixture.h"

#include <climits>

namespace
{

using MeasureContentTest = MirrorFixture;

// The tempo at tick 0 of the song's first track.
std::uint32_t tempoAtStart(const CMidDoc& doc)
{
    std::uint32_t tempo = 0;
    CMidiTrack* first = doc.GetSequence().GetTrackBySlot(0);
    const CEventList& list = first->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        const CMetaEvent* meta = AsMetaEvent(event);
        if (event->GetAbsoluteTime() != 0 || meta == nullptr || !meta->IsMetaType(kMetaTempo))
            continue;
        const std::uint8_t* bytes = meta->GetDataBlock();
        tempo = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    }
    return tempo;
}

TEST_F(MeasureContentTest, TemposInQuartersAMinute)
{
    struct Row {
        const char* name;
        int tempo;
        bool skip;
        int result;
        std::uint32_t microseconds;
    };
    const Row rows[] = {
        {"120 a minute", 120, false, 1, 500000},
        {"a negative tempo counts by its size", -120, false, 1, 500000},
        {"90 a minute", 90, false, 1, 666667},
        {"0 is refused", 0, false, 0, 666667},
        {"skipped", 60, true, 0, 666667},
    };
    Empty();
    Insert(0, 0, 0, 0, 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MidiLinkSetTempo(H(), C(), row.skip, 0, 0, 0, 0, row.tempo, 0, 0), row.result);
        EXPECT_EQ(tempoAtStart(*m_pDoc), row.microseconds);
    }
    EXPECT_EQ(TempoToMicroseconds(0), 0U);
}

TEST_F(MeasureContentTest, ATempoBetweenMeasuresHangsFromThePartner)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 1, 0, 0, 384);
    ASSERT_EQ(MidiLinkSetTempo(H(), C(), false, 0, 12, a, b, 60, 96, 0), 1);
    bool found = false;
    const CEventList& list = Track(0)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (!event->IsMetaType(kMetaTempo) || event->GetAbsoluteTime() != 96)
            continue;
        found = true;
        EXPECT_EQ(event->GetParent(), Partners().front());
        EXPECT_EQ(event->GetBar(), 12);
    }
    EXPECT_TRUE(found);
}

TEST_F(MeasureContentTest, ControllersAndLyricsMoveWithTheirMeasure)
{
    Empty();
    Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t second = Insert(0, 0, 0, 0, 0, 384);
    ContentPlace place;
    place.wMeasure = second;
    place.nOffset = 48;
    place.nRecordOffset = 30;
    ASSERT_EQ(MidiLinkInsertVolumeEvent(H(), C(), 0, 0, place, 2, 0, 90), 1);
    ASSERT_EQ(MidiLinkInsertPedalEvent(H(), C(), 0, 0, place, 2, 0, true), 1);
    place.nOffset = 96;
    ASSERT_EQ(MidiLinkInsertLyric(H(), C(), 0, 0, place, "la"), 1);
    place.wMeasure = 0;
    EXPECT_EQ(MidiLinkInsertLyric(H(), C(), 0, 0, place, "no measure"), 0);
    EXPECT_TRUE(m_pDoc->IsModified());

    ASSERT_EQ(MidiLinkMoveVoiceEvent(H(), C(), 400, 0, 0, second, false), 1);
    std::vector<std::pair<int, std::int32_t>> placed; // controller or -1 for lyric, tick
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (event->IsController(7) || event->IsController(64))
            placed.emplace_back(event->IsController(7) ? 7 : 64, event->GetAbsoluteTime());
        else if (event->IsMetaType(kMetaLyric))
            placed.emplace_back(-static_cast<int>(AsMetaEvent(event)->GetLength()) - 1,
                                event->GetAbsoluteTime());
    }
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::pair<int, std::int32_t>>{
                          {-3, 496}, {-1, 0}, {7, 448}, {64, 448}}))
        << "the lyric \"la\" and the empty lyric at tick 0; the controllers 48 after the measure";
}

TEST_F(MeasureContentTest, SignaturesGoToThePartnersOfTheFirstScorePart)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 288);
    Insert(0, 0, 0, 0, 0, 480);
    EXPECT_EQ(MidiLinkInsertTimeSignature(H(), C(), 1, 0, b, 3, 4), 0) << "score part 1";
    EXPECT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, b, 0, 4), 0) << "numerator 0";
    ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, b, 2, 4), 1);
    ASSERT_EQ(MidiLinkInsertTimeSignature(H(), C(), 0, 0, a, 3, 1024), 1);
    int numerator = 0;
    int power = 0;
    int clocks = 0;
    int thirtySeconds = 0;
    m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 288);
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(2, 2));
    m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 0);
    EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(3, 7))
        << "a denominator beyond 128 is kept at a power of 7";

    ASSERT_EQ(MidiLinkInsertKeySignature(H(), C(), 0, 0, b, 2, false), 1);
    int key = 0;
    int minor = 0;
    Track(1)->GetKeySigAt(*m_pDoc, key, minor, 300);
    EXPECT_EQ(key, 2);
    Track(0)->GetKeySigAt(*m_pDoc, key, minor, 300);
    EXPECT_EQ(key, 2) << "the partner's track too";

    std::int32_t tick = -1;
    ASSERT_EQ(MidiLinkGetMeasureSignature(H(), C(), 0, 0, a, numerator, power, tick, true), 1);
    EXPECT_EQ(tick, 0) << "the measure before the next one";
    TestScore other;
    EXPECT_EQ(MidiLinkGetMeasureSignature(other.header, other.context, 0, 0, a, numerator, power,
                                          tick, false),
              -1);
}

} // namespace
