// Fitting measures of a score's MIDI mirror: the fitted length from the
// content gridded to the beat, the signature that follows from it while the
// next measure keeps its own, and the flags of a length that differs from
// the signature's.

#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_measure_fit.h"
#include "mirror_fixture.h"

namespace
{

using MeasureFitTest = MirrorFixture;

// Each row places measure events at ticks 0, 384 and 768 and fits the measure between the first
// two. A whole note is 384 ticks, so a beat is 384 >> power: 96 for a quarter, 48 for an eighth.
TEST_F(MeasureFitTest, LengthsAndSignaturesOfFittedMeasures)
{
    struct Row {
        const char* name;
        int numerator; // the signature of the measure
        int power;
        // A tick count, or kFitNominal to take the length from the signature. kFitKeepSignature is
        // or-ed to a count so that the signature stays although the length changes.
        std::uint32_t word; // the length asked for
        std::int32_t fitted;
        bool shorter;
        bool longer;
        int fitNumerator; // the fitted measure's signature
        int fitPower;
    };
    // Lengths go up to whole beats: 500 ticks in 4/4 pass five quarters (480), so six give 576 and
    // 6/4. 24 ticks are less than a quarter, so the beat is halved to 48 and then 24, which gives
    // 1/16. Power 40 is cut to 7, a beat of 3 ticks, and 4 beats make 12.
    const Row rows[] = {
        {"no content", 4, 2, 0, 0, false, false, 4, 2},
        {"one quarter in 3/4", 3, 2, 96, 96, true, false, 1, 2},
        {"24 ticks in 4/4 halve the beat twice", 4, 2, 24, 24, true, false, 1, 4},
        {"a full 4/4 measure", 4, 2, 384, 384, false, false, 4, 2},
        {"more than the signature", 4, 2, 500, 576, false, true, 6, 2},
        {"the nominal length", 3, 3, kFitNominal, 144, false, false, 3, 3},
        {"the signature kept", 4, 2, 96 | kFitKeepSignature, 96, true, false, 4, 2},
        {"a power of 40 counts as 7", 4, 40, kFitNominal, 12, false, false, 4, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Empty();
        const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
        const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
        Insert(0, 0, 0, 0, 0, 768);
        // The event that ends the fitted measure carries its signature: with 3/8 set here the
        // nominal length is 3 * 48 = 144.
        CVoiceEvent* next = AsMeasureEvent(Track(1)->EventAt(b));
        next->SetTimeSignature(row.numerator, row.power);
        const FitResult result = MidiLinkFitMeasure(H(), C(), 0, 0, a, b, row.word, false);
        EXPECT_EQ(result.nLength, row.fitted);
        EXPECT_EQ(result.bShorter, row.shorter);
        EXPECT_EQ(result.bLonger, row.longer);
        EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, b), row.fitted) << "the next measure moved";
        int numerator = 0;
        int power = 0;
        int clocks = 0;
        int thirtySeconds = 0;
        // A length of 0 puts b on tick 0 too, so the lookups below could not tell the fitted
        // measure from the next.
        if (row.fitted == 0)
            continue;
        m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds, 0);
        EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(row.fitNumerator, row.fitPower));
        m_pDoc->GetSequence().GetTimeSigAt(*m_pDoc, numerator, power, clocks, thirtySeconds,
                                           row.fitted);
        const int power7 = row.power > 7 ? 7 : row.power;
        EXPECT_EQ(std::make_pair(numerator, power), std::make_pair(row.numerator, power7))
            << "the next measure keeps its own signature";
    }
}

TEST_F(MeasureFitTest, AShortMeasureMovesTheLaterOnesOfEveryVoiceOfItsScorePart)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
    const std::uint16_t c = Insert(0, 0, 0, 0, 0, 768);
    // The arguments run score part, page, system, stave, voice, tick. These events share the ticks
    // of voice 0's measures, so both voices must move back by the same 192.
    const std::uint16_t lowerA = Insert(0, 0, 0, 1, 1, 0);
    const std::uint16_t lowerB = Insert(0, 0, 0, 1, 1, 384);
    const std::uint16_t lowerC = Insert(0, 0, 0, 1, 1, 768);
    ASSERT_NE(lowerA, 0);
    const FitResult result = MidiLinkFitMeasure(H(), C(), 0, 0, a, b, 192, false);
    EXPECT_EQ(result.nLength, 192);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, b), 192);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, c), 576) << "later measures move along";
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 1, lowerB), 192) << "the other voice's measure";
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 1, lowerC), 576);
    // Stave 1 adds no partners, so index 1 is the partner of b.
    EXPECT_EQ(Partners()[1]->GetAbsoluteTime(), 192) << "and the partner";

    TestScore other;
    // No document is bound to this score. Failure is -1 because 0 is a length that a fit can
    // return.
    EXPECT_EQ(MidiLinkFitMeasure(other.header, other.context, 0, 0, a, b, 0, false).nLength, -1);
}

// A voice whose staff starts only in the next system has no measure at the
// fitted one's place: its next measure follows the score part's track there.
TEST_F(MeasureFitTest, AVoiceWithoutTheFittedSystemFollowsTheScorePartsTrack)
{
    Empty();
    const std::uint16_t a = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t b = Insert(0, 0, 0, 0, 0, 384);
    const std::uint16_t c = Insert(0, 0, 1, 0, 0, 768);
    Insert(0, 0, 1, 0, 0, 1152);
    // Voice 1 begins in system 1 at the tick of c, so it has no event for the measure being cut
    // from 384 to 192 ticks.
    const std::uint16_t lowerC = Insert(0, 0, 1, 1, 1, 768);
    const std::uint16_t lowerD = Insert(0, 0, 1, 1, 1, 1152);
    ASSERT_NE(lowerD, 0);
    ASSERT_EQ(MidiLinkFitMeasure(H(), C(), 0, 0, a, b, 192, false).nLength, 192);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 0, c), 576);
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 1, lowerC), 576)
        << "moved to the score part's measure at its key";
    EXPECT_EQ(MidiLinkGetEventTime(H(), C(), 0, 1, lowerD), 960) << "and the later ones along";
}

TEST_F(MeasureFitTest, AKeyThatChangesWithTheNextMeasureIsWrittenAtTheFittedOne)
{
    struct Row {
        const char* name;
        std::int32_t fittedTick; // where the fitted measure starts
        int nextKey;
        bool keyDone; // the caller wrote the partner's key itself
        int voiceKey; // the key heard inside the fitted measure
        int partKey;  // and in the score part's track
    };
    const Row rows[] = {
        {"a new key", 384, 2, false, 2, 2},
        {"the partner's key done by the caller", 384, 2, true, 2, 0},
        {"the same key", 384, 0, false, 0, 0},
        {"the first measure sets the song's initial key", 0, -3, false, -3, -3},
        {"the song's initial key done by the caller", 0, -3, true, -3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Empty();
        const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
        // At tick 0 the fitted measure is the first one, so its event is reused instead of a
        // second being inserted there.
        const std::uint16_t m = row.fittedTick == 0 ? first : Insert(0, 0, 0, 0, 0, 384);
        const std::uint16_t n = Insert(0, 0, 0, 0, 0, row.fittedTick + 384);
        Insert(0, 0, 0, 0, 0, row.fittedTick + 768);
        // The key is set on the event after the fitted measure, and the fit writes it at the
        // fitted measure's start. A negative key passes through the byte as two's complement: -3
        // goes in as 0xFD and is read back as -3.
        AsMeasureEvent(Track(1)->EventAt(n))
            ->SetKeySignature(static_cast<std::uint8_t>(row.nextKey));
        ASSERT_EQ(MidiLinkFitMeasure(H(), C(), 0, 0, m, n, 384, row.keyDone).nLength, 384);
        int key = 0;
        int minor = 0;
        Track(1)->GetKeySigAt(*m_pDoc, key, minor, row.fittedTick + 10);
        EXPECT_EQ(key, row.voiceKey);
        // With keyDone set the fit leaves this track to the caller. The test writes nothing there,
        // so the key stays 0.
        Track(0)->GetKeySigAt(*m_pDoc, key, minor, row.fittedTick + 10);
        EXPECT_EQ(key, row.partKey);
    }
}

} // namespace
