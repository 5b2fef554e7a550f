#pragma once
// The measure buffer: what the collection of one measure of one staff reads
// from the stave stream (its chords, each with its stems, the marks that
// belong to them and the staff context at the chord) and what timing and
// emission then work on. Its capacities are behaviour: a 65th chord or a
// 9th stem makes the measure fail; further tuplet references, tuplets and
// arpeggio notes are ignored. The buffer is one allocation; a collection
// clears its header and each column as it opens it, which is what clearing
// the whole buffer would give (no column past the count is ever read) at the
// cost of the chords the measure holds rather than of 64.
//
// Times are in units of 1/210 tick (a whole note is 384 ticks, 80,640
// units), so that tuplets of 3, 5, 6 and 7 divide exactly. Bit 31 of some
// time fields is a flag and is masked off before arithmetic.

#include <array>
#include <cstdint>

inline constexpr int kMeasureColumns = 64;  // chords of a measure
inline constexpr int kColumnStems = 8;      // stems of a chord
inline constexpr int kStemTupletRefs = 15;  // tuplet references of a stem
inline constexpr int kMeasureTuplets = 32;  // tuplets listed per measure
inline constexpr int kArpeggioNotes = 30;   // notes of an arpeggio's list
inline constexpr int kSlurStackDepth = 4;   // slur values per voice (wrapping)
inline constexpr int kConversionVoices = 4; // voices of a staff

inline constexpr std::int32_t kUnitsPerTick = 210;
inline constexpr std::uint32_t kTimeFlag = 0x80000000u; // bit 31 of a time

// Ticks of a time in units: to the nearest tick, halves up; the flag bit is
// not part of the time.
constexpr std::int32_t UnitsToTicks(std::int32_t units)
{
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(units) & ~kTimeFlag) + 105) /
                                     210);
}

// A time without its flags: bit 31, and bit 30 that a whole rest filling its
// measure carries in its duration; no time of a measure comes near either.
constexpr std::int32_t TimeOfUnits(std::int32_t units)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units) &
                                     ~(kTimeFlag | (kTimeFlag >> 1)));
}

// A tuplet a stem belongs to.
struct TupletReference {
    std::int16_t id = 0;
    std::int16_t offset = 0; // of the tuplet record, relative to the stem (a stave is < 32 KiB)
    std::uint8_t kind = 0;   // kTupletRef... bits
};
inline constexpr std::uint8_t kTupletRefStart = 0x1; // a "tupl", else a "tup~"
inline constexpr std::uint8_t kTupletRefEdge = 0x2;  // "tupl" byte 18 is 1; "tup~" the group's last

// The notes of a chord's arpeggio, by staff position, in playing order; the
// chord keeps one list, which every stem of the arpeggio shares.
struct ArpeggioNotes {
    int count = 0;
    std::uint8_t spread = 0;
    std::array<std::int16_t, kArpeggioNotes> positions{};
};

// Stem slot flags.
enum StemSlotFlag : std::uint32_t {
    kSlotLaneMatched = 1u << 0,
    kSlotBeamStarts = 1u << 1,
    kSlotBeamContinues = 1u << 2,
    kSlotHasBeam = 1u << 3,
    kSlotHasBeamPart = 1u << 4,
    kSlotExplicitVoice = 1u << 9,
    kSlotKeepsLane = 1u << 10,
    kSlotStemUp = 1u << 11,
    kSlotStemDown = 1u << 12,
    kSlotStemless = 1u << 13,
    kSlotRest = 1u << 14,
    kSlotMeasureRest = 1u << 15,
    kSlotTied = 1u << 17,
    kSlotUpperSide = 1u << 18,
    kSlotLowerSide = 1u << 19,
    kSlotChanged = 1u << 20,
    kSlotShortBeam = 1u << 21,
    kSlotAccented = 1u << 22,
};

struct StemSlot {
    std::int32_t stemOffset = 0; // 0: the slot is empty
    std::uint8_t glissando = 0;  // 1 starts a glissando, 2 ends one
    bool arpeggiated = false;    // the stem belongs to its chord's arpeggio (the column's list)
    std::int16_t beamId = 0;
    std::int32_t beamOffset = 0;
    std::uint8_t beamCount = 0;
    std::uint8_t noteValue = 0;
    std::uint8_t flagCount = 0;
    int tupletCount = 0;
    std::array<TupletReference, kStemTupletRefs> tuplets{};
    std::uint8_t velocity = 0;
    std::int32_t duration = 0; // units
    std::int32_t laneEnd = 0;  // units
    std::uint32_t flags = 0;   // StemSlotFlag bits
    // The beam group emission computes: its id (0 none), the stem's
    // position in it, at the head the members and their largest flag count,
    // and the flag counts of the members before and after.
    std::int32_t groupId = 0;
    std::uint8_t groupPosition = 0;
    std::uint8_t groupCount = 0;
    std::uint8_t groupFlags = 0;
    std::uint8_t previousFlags = 0;
    std::uint8_t nextFlags = 0;
};

// The hairpin marks of one voice met since the previous chord.
struct HairpinMarks {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::uint8_t direction = 0;
};

struct ChordColumn {
    std::array<StemSlot, kColumnStems> stems{};
    std::int32_t chordOffset = 0;
    int stemCount = 0; // highest used slot + 1
    int grace = 0;     // non-zero for a grace chord; timing numbers a run 1, 2, ...
    bool hasArpeggio = false;
    ArpeggioNotes arpeggio;
    // The staff context at the chord.
    std::uint8_t clef = 0;
    std::uint8_t key = 0;
    std::uint8_t numerator = 0;
    std::uint8_t log2Denominator = 0;
    // Marks met since the previous chord (record offsets, 0 for none).
    std::int32_t dynamicsMark = 0;
    std::int32_t pedalMark = 0;
    std::int32_t crescWord = 0;
    std::uint8_t octaveLines = 0; // 2 bits per voice
    std::array<HairpinMarks, kConversionVoices> hairpins{};
    std::array<std::uint8_t, kConversionVoices> slurValue{};
    std::array<std::uint8_t, kConversionVoices> trillLine{}; // bits 3, 4 and the accidental
    std::array<std::uint8_t, kConversionVoices> trillMode{};
    // Timing.
    std::int32_t start = 0;
    std::int32_t nextEnd = 0;
    std::int32_t lastEnd = 0;
    int endingCount = 0;
    int freeCount = 0;
};

// A tuplet listed for the measure.
struct MeasureTuplet {
    std::int16_t id = 0;
    std::array<std::int16_t, 4> box{};
};

// What the conversion carries from measure to measure of a staff in the
// measure events: the context, the open slurs, hairpins and octave lines.
struct StaffState {
    std::uint8_t clef = 0;
    std::int8_t key = 0; // sharps above 0, flats below
    std::uint8_t numerator = 4;
    std::uint8_t log2Denominator = 2;
    std::array<std::uint8_t, kConversionVoices> openSlurs{};
    std::uint8_t hairpinVoices = 0; // a bit per voice
    bool crescWord = false;
    std::uint8_t octaveLines = 0; // 2 bits per voice
};

struct MeasureHeader {
    int cursor = 0;
    int scorePart = 0;
    int stave = 0;
    int staffId = 0;
    std::int32_t openingOffset = 0;
    std::int32_t closingOffset = 0;
    std::uint16_t openingEvent = 0;
    std::uint16_t closingEvent = 0;
    std::int32_t measureStart = 0; // ticks x 210
    std::int32_t measureEnd = 0;
    bool opensStave = false;  // the opening barline is the stave's "sbeg"
    bool closesStave = false; // the closing one is its "send"
    int maxStems = 0;
    int columnCount = 0;
    int tupletCount = 0;
    std::array<MeasureTuplet, kMeasureTuplets> tuplets{};
    std::array<std::uint8_t, 8> staffEntry{};
    StaffState startState;
    StaffState endState;
    int allowedVoices = kConversionVoices;
    std::uint32_t startRepeats = 0;
    std::uint32_t endRepeats = 0;
    int multiMeasureCount = 0;
    std::uint32_t measureWord = 0; // length in the low 29 bits, flags 31, 30, 29
    int laneCount = 0;
    int timedColumns = 0;
    std::int32_t contentLength = 0;
    bool voiceOverflow = false;
    bool wholeRestMeasure = false;
    bool multiMeasureRest = false;
    int leadingGraces = 0;    // leading grace columns lent to the previous measure
    bool lendsGraces = false; // read from the opening measure event
    bool borrowsGraces =
        false; // read from the closing one: the next measure's leading graces play here
    int appendedGraces = 0; // columns appended from the next measure
    bool convertNext = false;
    bool retry = false; // emission changed beam records: collect and emit again
    bool convertPrevious = false;
    // Marks after the measure's last chord: they act at the measure end.
    std::int32_t trailingDynamics = 0;
    std::int32_t trailingPedal = 0;
    std::int32_t trailingCrescWord = 0;
    std::array<HairpinMarks, kConversionVoices> trailingHairpins{};
    // The slur stack of each voice.
    std::array<std::array<std::uint8_t, kSlurStackDepth>, kConversionVoices> slurs{};
    std::array<int, kConversionVoices> slurTop{};
};

struct MeasureBuffer {
    std::array<ChordColumn, kMeasureColumns> columns{};
    MeasureHeader header;
};
