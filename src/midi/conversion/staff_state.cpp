/*
 * Applies one record at a time to a running staff state, which the caller passes in stream order
 * because starts and ends of lines only make sense in sequence. Clefs, keys and time signatures
 * replace the old value, while slurs, hairpins and octave lines are tracked for each voice through
 * a shared voice mask.
 */
#include "midi/conversion/staff_state.h"

#include "store/records/record_view.h"

namespace
{

constexpr std::uint16_t kOctaveTwo = 4096;    // "all8" word 20: two octaves
constexpr int kAllVoices = kConversionVoices; // a voice byte from this on means every voice
constexpr int kCrescendoWord = 1;             // "dyns" kinds of the cresc./dim. words
constexpr int kDiminuendoWord = 2;

// The voices a voice byte names: one, or all four from 4 on.
std::uint8_t voiceMask(int voice)
{
    // Voice 2 gives 0x04; a negative voice gives 0x0F, like 4 and above.
    return voice >= 0 && voice < kAllVoices ? static_cast<std::uint8_t>(1u << voice) : 0x0F;
}

int log2Of(int denominator)
{
    // Rounds down: 8 gives 3, 6 gives 2, and both 1 and 0 give 0.
    int power = 0;
    while (denominator > 1) {
        denominator >>= 1;
        ++power;
    }
    return power;
}

void slur(StaffState& state, int voice, bool start)
{
    const std::uint8_t voices = voiceMask(voice);
    for (int v = 0; v < kConversionVoices; ++v) {
        if ((voices & (1u << v)) == 0)
            continue;
        // Slurs are counted because they can overlap: two starts and one end leave one open. An
        // end without a start stays at 0.
        std::uint8_t& open = state.openSlurs[static_cast<std::size_t>(v)];
        if (start)
            ++open;
        else if (open > 0)
            --open;
    }
}

void hairpin(StaffState& state, int voice, bool start)
{
    // One bit for each voice, not a count: a second start changes nothing and a single end clears
    // the voice.
    const std::uint8_t voices = voiceMask(voice);
    if (start)
        state.hairpinVoices |= voices;
    else
        state.hairpinVoices &= static_cast<std::uint8_t>(~voices);
}

void octaveLine(StaffState& state, int voice, bool start, bool twoOctaves)
{
    const std::uint8_t voices = voiceMask(voice);
    for (int v = 0; v < kConversionVoices; ++v) {
        if ((voices & (1u << v)) == 0)
            continue;
        // Each voice has two bits, 1 for one octave and 3 for two. They are cleared first, so a
        // new start replaces the old width: two octaves in voice 2 set 0x30.
        const int shift = 2 * v;
        state.octaveLines = static_cast<std::uint8_t>(state.octaveLines & ~(3 << shift));
        if (start)
            state.octaveLines =
                static_cast<std::uint8_t>(state.octaveLines | (twoOctaves ? 3 : 1) << shift);
    }
}

} // namespace

void StepStaffState(StaffState& state, const std::uint8_t* record)
{
    if (HasTag(record, "clef")) {
        state.clef = ClefView(record).m_bClef & 0x7F;
    } else if (HasTag(record, "kysg")) {
        const KeySignatureRecord& key = KeySignatureView(record);
        // Kind 1 makes the count negative, so a count of 3 is stored as -3.
        state.key = static_cast<std::int8_t>(key.m_bKind == 1 ? -key.m_bCount : key.m_bCount);
    } else if (HasTag(record, "tmsg")) {
        const TimeSignatureRecord& time = TimeSignatureView(record);
        // A zero numerator falls back to the denominator: 0 over 4 is stored as numerator 4 and
        // power 2.
        state.numerator = time.m_bNumerator != 0 ? time.m_bNumerator : time.m_bDenominator;
        state.log2Denominator = static_cast<std::uint8_t>(log2Of(time.m_bDenominator));
    } else if (HasTag(record, "dyns")) {
        const int kind = DynamicView(record).m_bMark;
        // Set here and not cleared by any record in this function.
        if (kind == kCrescendoWord || kind == kDiminuendoWord)
            state.crescWord = true;
    } else if (HasTag(record, "slur") || HasTag(record, "slu-")) {
        // Only the low byte counts: -1 becomes 255 and so means all four voices.
        slur(state, static_cast<std::uint8_t>(CurveView(record).m_nVoice), HasTag(record, "slur"));
    } else if (HasTag(record, "dyna") || HasTag(record, "dyn-")) {
        hairpin(state, static_cast<std::uint8_t>(LineView(record).m_nVoice),
                HasTag(record, "dyna"));
    } else if (HasTag(record, "cres")) {
        // Shares the voice bits of the drawn hairpins, so either kind of end closes either kind of
        // start.
        hairpin(state, static_cast<std::uint8_t>(ExtenderLineView(record).m_nGivenValue), true);
    } else if (HasTag(record, "cre^")) {
        hairpin(state, static_cast<std::uint8_t>(ExtenderPartView(record).m_nGivenValue), false);
    } else if (HasTag(record, "all8")) {
        const ExtenderLineRecord& line = ExtenderLineView(record);
        octaveLine(state, static_cast<std::uint8_t>(line.m_nGivenValue), true,
                   line.m_wVariant == kOctaveTwo);
    } else if (HasTag(record, "all^")) {
        octaveLine(state, static_cast<std::uint8_t>(ExtenderPartView(record).m_nGivenValue), false,
                   false);
    }
}
