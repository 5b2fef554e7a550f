/*
 * Decides whether one measure of a stave stream fills its time signature. JudgeMeasure walks the
 * records between two offsets, gets each counted stem's length from StemDurationOf and adds it to
 * the sum of the stem's voice, then compares the sums with the meter. A length is built in a fixed
 * order: the plain value, then dots, then the tuplet records that follow the stem. All arithmetic
 * is on fractions, so thirds from triplets add up without rounding.
 */
#include "dialogs/error_check/measure_check.h"

#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/vov_object.h"

#include <array>

namespace
{

constexpr std::uint8_t kMeasureRestBit = 0x80;   // byte 16: a multi-measure rest
constexpr std::uint8_t kMeasureCountMask = 0x7F; // its measure count
constexpr std::uint8_t kDotsMask = 0x0F;
constexpr std::uint8_t kVoiceMask = 0x3F;
constexpr int kVoices = 4;      // a stave holds at most four voices
constexpr int kBreveCode = 1;   // 2/1
constexpr int kWholeCode = 2;   // 1/1, or the whole measure as a rest
constexpr int kLongestCode = 31; // 1/2^29: anything shorter would not fit

bool isMultiMeasureRest(const std::uint8_t* record)
{
    return GetObjectType(record) == OT_STEM && (StemView(record).m_bValue & kMeasureRestBit) != 0;
}

// The multi-measure bit is tested first, because with it set the other bits are a count and not a
// note value: byte 0x83 under 3/4 gives 9/4. A whole code without heads is a rest and takes the
// meter's length, while one with heads falls through to 1/1. Codes outside the range count as
// zero.
CRational undottedValue(const StemRecord& stem, CheckedMeter meter)
{
    const auto top = static_cast<std::uint32_t>(meter.top);
    const auto bottom = static_cast<std::uint32_t>(meter.bottom);
    if ((stem.m_bValue & kMeasureRestBit) != 0)
        return {top * (stem.m_bValue & kMeasureCountMask), bottom};
    const int code = stem.m_bValue;
    if (code == kBreveCode)
        return {2, 1};
    if (code == kWholeCode && StemNoteCount(stem) == 0)
        return {top, bottom};
    if (code < kWholeCode || code > kLongestCode)
        return {0, 1};
    return {1, 1u << (code - kWholeCode)};
}

} // namespace

// The bottom is settled first because a missing top is chosen from it: 0 over 2 gives 2/2, 0 over
// 0 gives 4/4, and 3 over 0 gives 3/4.
CheckedMeter ReadMeter(int numerator, int denominator)
{
    CheckedMeter meter;
    meter.bottom = denominator > 0 ? denominator : 4;
    meter.top = numerator > 0 ? numerator : (meter.bottom == 2 ? 2 : 4);
    return meter;
}

CRational StemDurationOf(const std::uint8_t* stream, const std::vector<int>& offsets,
                         std::size_t index, CheckedMeter meter)
{
    const StemRecord& stem = StemView(stream + offsets[index]);
    CRational value = undottedValue(stem, meter);
    const std::uint32_t plain = value.Num();
    // Each dot doubles the fraction's terms and adds the undotted numerator, which is half of what
    // was added before: a quarter goes from 1/4 to 3/8 with one dot and 7/16 with two.
    for (int dot = 0; dot < (stem.m_bDots & kDotsMask); ++dot)
        value = {value.Num() * 2 + plain, value.Den() * 2};
    // The stem's heads, ties and marks, then its beams and tuplets, up to
    // the next stem or chord.
    for (std::size_t next = index + 1; next < offsets.size(); ++next) {
        const std::uint8_t* record = stream + offsets[next];
        const int type = GetObjectType(record);
        // The scan is bounded by the whole stream and not by the measure, so stopping at a barline
        // keeps it from picking up a tuplet of the next measure.
        if (type == OT_STEM || type == OT_VRTE || type == OT_GRCN || type == OT_BARL ||
            type == OT_SEND)
            break;
        std::array<std::uint8_t, 2> ratio{};
        if (type == OT_TUPL)
            ratio = {TupletView(record).m_abRatio[0], TupletView(record).m_abRatio[1]};
        else if (type == OT_TUPL_PART)
            ratio = {TupletPartView(record).m_abRatio[0], TupletPartView(record).m_abRatio[1]};
        else
            continue;
        // The second number over the first scales the value, so a 3:2 ratio turns a quarter into
        // 2/12. Several tuplet records after one stem multiply together.
        if (ratio[0] != 0 && ratio[1] != 0)
            value = {value.Num() * ratio[1], value.Den() * ratio[0]};
    }
    return value;
}

MeasureVerdict JudgeMeasure(const std::uint8_t* stream, const std::vector<int>& offsets,
                            std::size_t first, std::size_t last, CheckedMeter meter)
{
    MeasureVerdict verdict;
    // One multi-measure rest makes the whole measure correct, whatever else it holds, since its
    // length covers its count of measures and could not be compared with a single one.
    for (std::size_t i = first; i < last; ++i)
        if (isMultiMeasureRest(stream + offsets[i]))
            return verdict;
    std::array<CRational, kVoices> sums{};
    bool grace = false;
    for (std::size_t i = first; i < last; ++i) {
        const std::uint8_t* record = stream + offsets[i];
        const int type = GetObjectType(record);
        // The flag lasts from a grace record to the next ordinary chord record, and stems in
        // between add nothing to their voice.
        if (type == OT_GRCN || type == OT_VRTE)
            grace = type == OT_GRCN;
        if (type != OT_STEM || grace)
            continue;
        const int voice = StemView(record).m_bVoice & kVoiceMask;
        // The mask lets through numbers up to 63, which would index past the four sums.
        if (voice >= kVoices)
            continue;
        const CRational duration = StemDurationOf(stream, offsets, i, meter);
        sums[static_cast<std::size_t>(voice)].Add(duration.Num(), duration.Den());
    }
    const auto top = static_cast<std::uint32_t>(meter.top);
    const auto bottom = static_cast<std::uint32_t>(meter.bottom);
    std::vector<int> exceeding;
    std::vector<int> incomplete;
    for (int voice = 0; voice < kVoices; ++voice) {
        const CRational& sum = sums[static_cast<std::size_t>(voice)];
        // A voice that adds up to nothing is taken as unused, not as incomplete.
        if (sum.Num() == 0)
            continue;
        if (sum.IsGreaterThan(top, bottom))
            exceeding.push_back(voice);
        else if (sum.IsLessThan(top, bottom))
            incomplete.push_back(voice);
    }
    // Voices that are too long hide those that are too short: in 4/4, with 5/4 in voice 0 and 3/4
    // in voice 1, only voice 0 is reported.
    verdict.exceed = !exceeding.empty();
    verdict.voices = verdict.exceed ? exceeding : incomplete;
    verdict.correct = verdict.voices.empty();
    return verdict;
}
