#include "recognised_score.h"

#include "midi/conversion/head_clef.h"
#include "midi/conversion/note_key.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace
{

// A note head is this many staff spaces wide.
constexpr double kHeadWidth = 1.18;
// A barline this close to a stave's left end opens its first measure.
constexpr double kOpeningBarline = 1.0;
// Stem value codes: 2 a whole note (no stem drawn), one more a halving;
// bit 7 a multi-measure rest.
constexpr int kWholeValue = 2;
constexpr int kValueMask = 0x7F;
constexpr int kDotsMask = 0x0F;
// Note record placement bits: the head right or left of the stem line,
// drawn on the stave below or above.
constexpr std::uint8_t kHeadRight = 0x80;
constexpr std::uint8_t kHeadLeft = 0x40;
constexpr std::uint8_t kOnStaveBelow = 0x10;
constexpr std::uint8_t kOnStaveAbove = 0x20;
// Accidental byte bit 2: in parentheses, no accidental of its own.
constexpr std::uint8_t kParentheses = 0x04;
// The accidental byte's kinds and their alterations in semitones.
constexpr std::pair<std::uint8_t, int> kAccidentalKinds[] = {
    {0x80, 1}, {0xC0, 2}, {0x20, -1}, {0x30, -2}, {0x08, 0}};
// Staff position codes: 136 the top line, two a space.
constexpr int kTopLineCode = 136;
// Clef codes: the low seven bits.
constexpr int kClefMask = 0x7F;
// Key signature kinds.
constexpr int kSharpsKind = 16;
// A recognised stave lies along the truth staff whose middle line is
// within this many spaces of its own.
constexpr double kStaffReach = 2.0;
// A chord's mark stands about a space beyond its chord's box, above or below
// (staff spaces); the score lays out its height.
constexpr double kMarkGap = 1.0;
// A barline's repeat byte: an ending starts right of it (its number in the
// low nibble), one ends left of it (the high nibble).
constexpr std::uint8_t kEndingStarts = 0x0F;
constexpr std::uint8_t kEndingEnds = 0xF0;
// The score draws an ending's bracket from two spaces above its stave's top
// line down to the line (staff spaces).
constexpr double kEndingRise = 2.0;

// The marks of a "stem" record: the byte, its bit that says the mark is
// there, the bit that puts it below the chord (0: always above), its family.
struct MarkBit {
    std::uint8_t StemRecord::*byte;
    std::uint8_t present;
    std::uint8_t below;
    ArticulationFamily family;
};
constexpr MarkBit kMarkBits[] = {
    {&StemRecord::m_bArticulations, 0x80, 0x40, ArticulationFamily::Staccato},
    {&StemRecord::m_bArticulations, 0x20, 0x10, ArticulationFamily::Tenuto},
    {&StemRecord::m_bArticulations, 0x08, 0x04, ArticulationFamily::Accent},
    {&StemRecord::m_bArticulations, 0x02, 0x01, ArticulationFamily::Accent},
    {&StemRecord::m_bFermataBowing, 0x02, 0x01, ArticulationFamily::Fermata},
    {&StemRecord::m_bFermataBowing, 0x80, 0x00, ArticulationFamily::Bowing},
    {&StemRecord::m_bFermataBowing, 0x40, 0x00, ArticulationFamily::Bowing},
};

// The alteration of a note's accidental byte (its parentheses aside).
int AccidentalAlteration(std::uint8_t accidental)
{
    for (const auto& [bits, alteration] : kAccidentalKinds)
        if ((accidental & ~kParentheses) == bits)
            return alteration;
    return kAnyIdentity;
}

// A head's written step (lines and spaces from C0) at staff position
// `position` under `clef`: the bottom line's natural key under the clef,
// counted up in steps.
int WrittenStep(int position, int clef)
{
    constexpr int kBottomLineCode = 128;
    constexpr int kStepOfSemitone[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    AccidentalMemory none{};
    const int bottom = NoteKey(kBottomLineCode, clef, 0, none, 0);
    const int stepIndex = kStepOfSemitone[bottom % 12];
    if (stepIndex < 0)
        return -1;
    return 7 * (bottom / 12 - 1) + stepIndex + position - kBottomLineCode;
}

int TimeIdentity(const TimeSignatureRecord& time)
{
    if (time.m_bNumerator == 0)
        return time.m_bDenominator == 4 || time.m_bDenominator == 2 ? time.m_bDenominator * 101
                                                                    : kAnyIdentity;
    return time.m_bNumerator * 100 + time.m_bDenominator;
}

class CStaveReader
{
public:
    // `streams`: every stave's records, for the heads drawn on a
    // neighbouring stave.
    CStaveReader(ScoreContext* context, RecognisedScore& score, int stave,
                 const std::vector<std::vector<std::uint8_t>>& streams)
        : m_pContext(context), m_Score(score), m_nStave(stave),
          m_nStaves(static_cast<int>(streams.size())), m_Streams(streams)
    {
    }

    void Read()
    {
        const RecognisedStave& s = m_Score.staves[static_cast<std::size_t>(m_nStave)];
        m_dSpace = s.Space();
        m_Memory.fill(0);
        for (std::uint8_t* o = FirstObject(m_pContext, 0); o != nullptr;
             o = NextObject(m_pContext, 0))
            readRecord(o);
        // Signs after the line's last note are the next line's, as a
        // cautionary clef or key is, before or after its last barline.
        if (!m_bChordInMeasure)
            m_Pending.insert(m_Pending.end(), m_MeasureSigns.begin(), m_MeasureSigns.end());
        for (int index : m_Pending)
            m_Score.symbols[static_cast<std::size_t>(index)].cautionary = true;
        joinHairpins();
        // An ending still open reaches the stave's end.
        closeEnding(static_cast<int>(std::lround(s.right - s.left)));
    }

private:
    int add(SymbolKind kind, const SRect& box, int identity = kAnyIdentity)
    {
        StaveSymbol s;
        s.kind = kind;
        s.stave = m_nStave;
        s.left = box.left;
        s.top = box.top;
        s.right = box.right;
        s.bottom = box.bottom;
        s.identity = identity;
        s.measure = m_nMeasure;
        s.onset = m_bSeenEvent ? m_nOnset : -1;
        m_Score.symbols.push_back(s);
        return static_cast<int>(m_Score.symbols.size()) - 1;
    }

    // A box from `left` to `right` over the stave's five lines.
    SRect staffHigh(int left, int right) const
    {
        const RecognisedStave& s = m_Score.staves[static_cast<std::size_t>(m_nStave)];
        return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right),
                static_cast<std::int16_t>(std::lround(s.bottom - s.top))};
    }

    // A sign's onset is that of the next chord of its measure, or the start
    // of the next measure.
    void addSign(SymbolKind start, SymbolKind change, const SRect& box, int identity)
    {
        const int index = add(m_bSeenEvent ? change : start, box, identity);
        if (m_bSeenEvent)
            m_Pending.push_back(index);
    }

    void settlePending(int measure, int onset)
    {
        for (int index : m_Pending) {
            m_Score.symbols[static_cast<std::size_t>(index)].measure = measure;
            m_Score.symbols[static_cast<std::size_t>(index)].onset = onset;
        }
        m_Pending.clear();
    }

    void readRecord(const std::uint8_t* o)
    {
        // Parts ("~", "^") have no box; of the others only the box is read here.
        if (IsPartTag(reinterpret_cast<const char*>(o))) {
            if (HasTag(o, "not~"))
                readHead(NoteView(o));
            return;
        }
        const VovObject& header = RecordView<VovObject>(o);
        const SRect& box = header.m_rcBox;
        if (HasTag(o, "barl")) {
            readEnding(RecordView<BarlineRecord>(o).m_bRepeats, box);
            if (!m_bSeenEvent && (box.left + box.right) / 2.0 < kOpeningBarline * m_dSpace)
                return;
            // A barline record spans its system; its own staff's part is
            // the one counted.
            add(SymbolKind::Barline, staffHigh(box.left, box.right));
            // Before the line's first chord, a barline the program numbers as
            // starting no measure of its own (a repeat start after the
            // signatures) opens the line's first measure.
            if (!m_bChordInLine && RecordView<BarlineRecord>(o).m_nMeasure < 0)
                return;
            m_bSeenEvent = true;
            ++m_nMeasure;
            m_nOnset = 0;
            m_bChordInMeasure = false;
            m_MeasureSigns = m_Pending;
            settlePending(m_nMeasure, 0);
            m_Memory.fill(0);
        } else if (HasTag(o, "clef")) {
            m_nClef = ClefView(o).m_bClef & kClefMask;
            addSign(SymbolKind::Clef, SymbolKind::ClefChange, box, m_nClef);
        } else if (HasTag(o, "kysg")) {
            const KeySignatureRecord& k = KeySignatureView(o);
            m_nKey = k.m_bKind == kSharpsKind ? k.m_bCount : -k.m_bCount;
            if (m_bSeenEvent || m_nKey != 0)
                addSign(SymbolKind::KeySignature, SymbolKind::KeyChange, box, m_nKey);
        } else if (HasTag(o, "tmsg")) {
            if ((header.m_bFlags & kObjHidden) != 0)
                return;
            const TimeSignatureRecord& time = TimeSignatureView(o);
            const int identity = TimeIdentity(time);
            // Placed at the x it was read at (the middle of its digits);
            // its box is the glyphs' as the score lays them out.
            const SRect read = staffHigh(time.m_nX, time.m_nX);
            addSign(SymbolKind::TimeSignature, SymbolKind::TimeChange, read, identity);
        } else if (HasTag(o, "vrte") || HasTag(o, "grcn")) {
            m_bGrace = HasTag(o, "grcn");
            m_nOnset = RecordView<ChordRecord>(o).m_nTime;
            m_nChordLeft = box.left;
            m_bSeenEvent = true;
            m_bChordInMeasure = true;
            m_bChordInLine = true;
            settlePending(m_nMeasure, m_nOnset);
        } else if (HasTag(o, "stem")) {
            readStem(StemView(o));
        } else if (HasTag(o, "beam")) {
            add(SymbolKind::Beam, box);
        } else if (HasTag(o, "tieb") || HasTag(o, "slur")) {
            add(HasTag(o, "tieb") ? SymbolKind::Tie : SymbolKind::Slur, curveBox(o));
        } else if (HasTag(o, "dyna")) {
            m_Hairpins[LineView(o).m_wId] = add(SymbolKind::Hairpin, box);
        } else if (HasTag(o, "dyn-")) {
            m_HairpinEnds[LineView(o).m_wId] = box;
        } else if (HasTag(o, "dyns")) {
            add(SymbolKind::Dynamic, box);
        } else if (HasTag(o, "tupl")) {
            // A hidden tuplet (one the page implies without a number) is
            // drawn nowhere: it times its chords but is no symbol found.
            if ((header.m_bFlags & kObjHidden) == 0)
                add(SymbolKind::Tuplet, box);
        } else if (HasTag(o, "arpg")) {
            m_Score.symbols[static_cast<std::size_t>(add(SymbolKind::Arpeggio, box))].group =
                RecordView<ArpeggioRecord>(o).m_wId;
        } else if (HasTag(o, "pedl")) {
            add(SymbolKind::Pedal, box);
        } else if (HasTag(o, "guch")) {
            add(SymbolKind::ChordDiagram, box);
        }
    }

    // Endings stand over a system's first stave (the barlines of its other
    // staves carry the same bits): one reaches from the barline it starts
    // at to the next that ends it or starts another, else to the stave's
    // end; from barline to barline, each taken at its middle, where a
    // barline is paired (the score lays a barline's box out by its kind).
    void readEnding(std::uint8_t repeats, const SRect& box)
    {
        if (m_Score.staves[static_cast<std::size_t>(m_nStave)].staff != 0 ||
            (repeats & (kEndingStarts | kEndingEnds)) == 0)
            return;
        const int middle = (box.left + box.right) / 2;
        closeEnding(middle);
        if ((repeats & kEndingStarts) != 0)
            m_nEndingStart = middle;
    }

    void closeEnding(int right)
    {
        if (!m_nEndingStart)
            return;
        const auto top = static_cast<std::int16_t>(std::lround(-kEndingRise * m_dSpace));
        add(SymbolKind::Ending,
            {static_cast<std::int16_t>(*m_nEndingStart), top, static_cast<std::int16_t>(right), 0});
        m_nEndingStart.reset();
    }

    // A tie's or slur's box: that of its control points.
    static SRect curveBox(const std::uint8_t* o)
    {
        const CurveRecord& curve = RecordView<CurveRecord>(o);
        SRect box = curve.m_Header.m_rcBox;
        bool any = false;
        for (const CurvePoint& p : curve.m_aPoints)
            any = any || p.x != 0 || p.y != 0;
        if (!any)
            return box;
        box = {curve.m_aPoints[0].x, curve.m_aPoints[0].y, curve.m_aPoints[0].x,
               curve.m_aPoints[0].y};
        for (const CurvePoint& p : curve.m_aPoints) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        return box;
    }

    void readStem(const StemRecord& stem)
    {
        const int value = stem.m_bValue & kValueMask;
        m_Stem = {};
        m_Stem.note.log = std::max(0, value - kWholeValue);
        m_Stem.note.dots = stem.m_bDots & kDotsMask;
        m_Stem.box = stem.m_Header.m_rcBox;
        m_Stem.up = (stem.m_bShape & kStemUp) != 0;
        m_Stem.down = (stem.m_bShape & kStemDown) != 0;
        const double headWidth = kHeadWidth * m_dSpace;
        // The stem line: right of heads going up, left of them going down;
        // heads on both sides put it at the anchor.
        m_Stem.x = stem.m_Header.m_nAnchorDx != 0 ? m_Stem.box.left + stem.m_Header.m_nAnchorDx
                   : m_Stem.up                    ? m_Stem.box.left + headWidth
                                                  : m_Stem.box.left;
        readMarks(stem, StemNoteCount(stem) == 0 ? (m_Stem.box.left + m_Stem.box.right) / 2.0
                                                 : m_Stem.box.left + headWidth / 2);
        if (StemNoteCount(stem) == 0) {
            const int rest = add(SymbolKind::Rest, m_Stem.box);
            StaveSymbol& r = m_Score.symbols[static_cast<std::size_t>(rest)];
            r.note = m_Stem.note;
            r.grace = m_bGrace;
            if (m_Stem.note.dots > 0) {
                const int dot = add(SymbolKind::Dot, m_Stem.box);
                m_Score.symbols[static_cast<std::size_t>(dot)].owner = rest;
            }
            m_Stem.index = -1;
            return;
        }
        if (value > kWholeValue) {
            const SRect line{static_cast<std::int16_t>(m_Stem.x), m_Stem.box.top,
                             static_cast<std::int16_t>(m_Stem.x + 1), m_Stem.box.bottom};
            m_Stem.index = add(SymbolKind::Stem, line);
            if ((stem.m_bShape & kStemFlagged) != 0)
                m_Score.symbols[static_cast<std::size_t>(add(SymbolKind::Flag, line))].owner =
                    m_Stem.index;
        } else {
            m_Stem.index = -1;
        }
        m_Stem.whole = value <= kWholeValue;
        m_Stem.hasHeads = true;
    }

    // Each mark of a chord or rest, over the head column (a rest's middle)
    // at x, a space beyond the chord's box.
    void readMarks(const StemRecord& stem, double x)
    {
        const double half = kMarkGap * m_dSpace / 2;
        for (const MarkBit& mark : kMarkBits) {
            const std::uint8_t bits = stem.*mark.byte;
            if ((bits & mark.present) == 0)
                continue;
            const bool below = (bits & mark.below) != 0;
            const double y = below ? stem.m_Header.m_rcBox.bottom + kMarkGap * m_dSpace
                                   : stem.m_Header.m_rcBox.top - kMarkGap * m_dSpace;
            const SRect box{static_cast<std::int16_t>(x - half), static_cast<std::int16_t>(y - half),
                            static_cast<std::int16_t>(x + half), static_cast<std::int16_t>(y + half)};
            add(SymbolKind::Articulation, box, static_cast<int>(mark.family));
        }
    }

    void readHead(const NoteRecord& head)
    {
        if (!m_Stem.hasHeads)
            return;
        // A head drawn on a neighbouring stave keeps that stave's position
        // code, as the score draws it there.
        const int position = head.m_bPosition;
        int stave = m_nStave;
        const RecognisedStave& own = m_Score.staves[static_cast<std::size_t>(m_nStave)];
        if ((head.m_bPlacement & kOnStaveBelow) != 0 && m_nStave + 1 < m_nStaves &&
            m_Score.staves[static_cast<std::size_t>(m_nStave + 1)].system == own.system)
            stave = m_nStave + 1;
        else if ((head.m_bPlacement & kOnStaveAbove) != 0 && m_nStave > 0 &&
                 m_Score.staves[static_cast<std::size_t>(m_nStave - 1)].system == own.system)
            stave = m_nStave - 1;
        const double headWidth = kHeadWidth * m_dSpace;
        double x = 0;
        if (m_Stem.whole)
            x = (m_Stem.box.left + m_Stem.box.right) / 2.0;
        else {
            bool right = m_Stem.down;
            if ((head.m_bPlacement & kHeadRight) != 0)
                right = true;
            else if ((head.m_bPlacement & kHeadLeft) != 0)
                right = false;
            x = right ? m_Stem.x + headWidth / 2 : m_Stem.x - headWidth / 2;
        }
        // The head's y in its own stave's coordinates.
        const double space = m_Score.staves[static_cast<std::size_t>(stave)].Space();
        const double y = (kTopLineCode - position) * space / 2;
        const SRect box{static_cast<std::int16_t>(std::lround(x - headWidth / 2)),
                        static_cast<std::int16_t>(std::lround(y - space / 2)),
                        static_cast<std::int16_t>(std::lround(x + headWidth / 2)),
                        static_cast<std::int16_t>(std::lround(y + space / 2))};
        // It sounds under the clef and key of the stave it is drawn on, as
        // the program plays it: those in force there where its chord stands.
        HeadClef clef{m_nClef, m_nKey};
        if (stave != m_nStave) {
            const RecognisedStave& there = m_Score.staves[static_cast<std::size_t>(stave)];
            clef = ClefInForceAt(m_Streams[static_cast<std::size_t>(stave)].data(),
                                 static_cast<int>(std::lround(there.left)),
                                 static_cast<int>(std::lround(own.left)) + m_nChordLeft, {});
        }
        const int index = add(SymbolKind::NoteHead, box);
        StaveSymbol& s = m_Score.symbols[static_cast<std::size_t>(index)];
        s.stave = stave;
        s.grace = m_bGrace;
        s.note = m_Stem.note;
        s.note.key = NoteKey(head.m_bPosition, clef.clef, head.m_bAccidental, m_Memory, clef.key);
        s.note.clef = clef.clef & kClefMask;
        s.note.keySignature = clef.key;
        s.note.step = WrittenStep(head.m_bPosition, clef.clef);
        s.note.altered = (head.m_bAccidental & ~kParentheses) != 0;
        if ((head.m_bAccidental & ~kParentheses) != 0) {
            const int accidental =
                add(SymbolKind::Accidental, box, AccidentalAlteration(head.m_bAccidental));
            m_Score.symbols[static_cast<std::size_t>(accidental)].owner = index;
            m_Score.symbols[static_cast<std::size_t>(accidental)].stave = stave;
        }
        if (m_Stem.note.dots > 0) {
            const int dot = add(SymbolKind::Dot, box);
            m_Score.symbols[static_cast<std::size_t>(dot)].owner = index;
            m_Score.symbols[static_cast<std::size_t>(dot)].stave = stave;
        }
    }

    // A hairpin reaches to its end record on the same stave.
    void joinHairpins()
    {
        for (const auto& [id, index] : m_Hairpins) {
            const auto end = m_HairpinEnds.find(id);
            if (end == m_HairpinEnds.end())
                continue;
            StaveSymbol& s = m_Score.symbols[static_cast<std::size_t>(index)];
            s.left = std::min<double>(s.left, end->second.left);
            s.top = std::min<double>(s.top, end->second.top);
            s.right = std::max<double>(s.right, end->second.right);
            s.bottom = std::max<double>(s.bottom, end->second.bottom);
        }
    }

    struct CurrentStem {
        WrittenNote note;
        SRect box{};
        double x = 0;
        bool up = false;
        bool down = false;
        bool whole = false;
        bool hasHeads = false;
        int index = -1;
    };

    ScoreContext* m_pContext;
    RecognisedScore& m_Score;
    int m_nStave;
    int m_nStaves;
    const std::vector<std::vector<std::uint8_t>>& m_Streams;
    double m_dSpace = 1;
    int m_nChordLeft = 0; // the current chord's left (stave coordinates)
    int m_nClef = 0;
    int m_nKey = 0;
    int m_nMeasure = 0;
    int m_nOnset = 0;
    bool m_bSeenEvent = false;
    bool m_bGrace = false;
    bool m_bChordInMeasure = false;
    bool m_bChordInLine = false;
    // The signs settled at the start of the current measure.
    std::vector<int> m_MeasureSigns;
    AccidentalMemory m_Memory{};
    CurrentStem m_Stem;
    std::vector<int> m_Pending;
    std::map<int, int> m_Hairpins;
    std::map<int, SRect> m_HairpinEnds;
    std::optional<int> m_nEndingStart; // the open ending's left (stave coordinates)
};

// A stave's records up to their end, with an empty record closing them.
std::vector<std::uint8_t> CopyOfStream(const std::uint8_t* stream)
{
    constexpr std::size_t kClosingRecord = 8; // zero bytes: a record of size 0
    std::int32_t end = 0;
    while (stream != nullptr && RecordSizeOf(stream + end) != 0)
        end += RecordSizeOf(stream + end);
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(end) + kClosingRecord, 0);
    if (end > 0)
        std::copy(stream, stream + end, copy.begin());
    return copy;
}

// The recognised stave each truth staff is laid along: nearest first, in
// the page's order, within reach; -1 for none.
std::vector<int> StavesAlongTruth(const RecognisedScore& score,
                                  const std::vector<TruthStaff>& truth)
{
    std::vector<int> truthOf(score.staves.size(), -1);
    const std::vector<SymbolPair> pairs = PairCheapestFirst(
        static_cast<int>(truth.size()), static_cast<int>(score.staves.size()), [&](int t, int r) {
            const TruthStaff& a = truth[static_cast<std::size_t>(t)];
            const RecognisedStave& b = score.staves[static_cast<std::size_t>(r)];
            const double apart = std::abs((a.y1 + a.y2) / 2 - (b.top + b.bottom) / 2) / a.space;
            return apart <= kStaffReach ? apart : -1.0;
        });
    for (const SymbolPair& pair : pairs)
        truthOf[static_cast<std::size_t>(pair.found)] = pair.truth;
    return truthOf;
}

} // namespace

RecognisedScore ReadRecognisedScore(ScoreContext* context, int part)
{
    RecognisedScore score;
    std::vector<std::vector<std::uint8_t>> streams; // each stave's records, copied
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, part) == 0 || SelectPage(context, 0, 0) == 0)
        return score;
    for (int y = 0; y < GetSystemCount(context, 0); ++y) {
        SelectSystem(context, 0, y);
        for (int s = 0; s < GetStaveCount(context, 0); ++s) {
            SelectStave(context, 0, s);
            const SRect rect = *GetStaveRect(context, 0);
            score.staves.push_back({y, s, static_cast<double>(rect.left),
                                    static_cast<double>(rect.top), static_cast<double>(rect.right),
                                    static_cast<double>(rect.bottom)});
            streams.push_back(CopyOfStream(GetObjectStream(context, 0)));
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    int stave = 0;
    for (int y = 0; y < GetSystemCount(context, 0); ++y) {
        SelectSystem(context, 0, y);
        for (int s = 0; s < GetStaveCount(context, 0); ++s, ++stave) {
            SelectStave(context, 0, s);
            CStaveReader(context, score, stave, streams).Read();
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    ResetCursor(context, 0);
    return score;
}

std::vector<PlacedSymbol> PlaceOnTruth(const RecognisedScore& score,
                                       const std::vector<TruthStaff>& staves)
{
    const std::vector<int> truthOf = StavesAlongTruth(score, staves);
    // Each stave symbol's box corners laid on the truth's page.
    struct Laid {
        double left, top, right, bottom, space;
    };
    const auto lay = [&](const StaveSymbol& s) {
        const RecognisedStave& stave = score.staves[static_cast<std::size_t>(s.stave)];
        const int t = truthOf[static_cast<std::size_t>(s.stave)];
        const double middle = (stave.bottom - stave.top) / 2;
        Laid laid{};
        if (t < 0) {
            laid = {stave.left + s.left, stave.top + s.top, stave.left + s.right,
                    stave.top + s.bottom, stave.Space()};
            return laid;
        }
        const TruthStaff& truth = staves[static_cast<std::size_t>(t)];
        const double length = std::hypot(truth.x2 - truth.x1, truth.y2 - truth.y1);
        const double ux = length > 0 ? (truth.x2 - truth.x1) / length : 1.0;
        const double uy = length > 0 ? (truth.y2 - truth.y1) / length : 0.0;
        const auto point = [&](double along, double down) {
            const double across = down - middle;
            return std::pair<double, double>{truth.x1 + along * ux - across * uy,
                                             truth.y1 + along * uy + across * ux};
        };
        const auto [x1, y1] = point(s.left, s.top);
        const auto [x2, y2] = point(s.right, s.bottom);
        laid = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                truth.space};
        return laid;
    };
    std::vector<PlacedSymbol> placed;
    std::vector<int> placedIndex(score.symbols.size(), -1);
    std::map<std::pair<int, int>, int> arpeggios; // (system, id) -> placed index
    std::vector<Laid> boxes;
    for (std::size_t i = 0; i < score.symbols.size(); ++i) {
        const StaveSymbol& s = score.symbols[i];
        Laid laid = lay(s);
        if (s.kind == SymbolKind::Arpeggio && s.group != 0) {
            const int system = score.staves[static_cast<std::size_t>(s.stave)].system;
            const auto [at, fresh] =
                arpeggios.emplace(std::pair{system, s.group}, static_cast<int>(placed.size()));
            if (!fresh) {
                Laid& joined = boxes[static_cast<std::size_t>(at->second)];
                joined = {std::min(joined.left, laid.left), std::min(joined.top, laid.top),
                          std::max(joined.right, laid.right), std::max(joined.bottom, laid.bottom),
                          joined.space};
                placedIndex[i] = at->second;
                continue;
            }
        }
        PlacedSymbol p;
        p.kind = s.kind;
        p.identity = s.kind == SymbolKind::Clef || s.kind == SymbolKind::ClefChange
                         ? ClefFamilyOfCode(s.identity)
                         : s.identity;
        p.note = s.note;
        p.owner = s.owner; // remapped below
        placedIndex[i] = static_cast<int>(placed.size());
        placed.push_back(p);
        boxes.push_back(laid);
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i].x = (boxes[i].left + boxes[i].right) / 2;
        placed[i].y = (boxes[i].top + boxes[i].bottom) / 2;
        placed[i].space = boxes[i].space;
        placed[i].length = boxes[i].right - boxes[i].left;
        if (placed[i].owner >= 0)
            placed[i].owner = placedIndex[static_cast<std::size_t>(placed[i].owner)];
    }
    return placed;
}

std::vector<MusicalSymbol> MusicalSymbolsOf(const RecognisedScore& score)
{
    std::vector<MusicalSymbol> symbols;
    for (const StaveSymbol& s : score.symbols) {
        if (!KindInGoldenNotes(s.kind) || s.grace || s.cautionary)
            continue;
        const RecognisedStave& stave = score.staves[static_cast<std::size_t>(s.stave)];
        MusicalSymbol m;
        m.kind = s.kind;
        m.system = stave.system;
        m.staff = stave.staff;
        m.measure = s.measure;
        m.onset = s.onset;
        m.identity = s.identity;
        m.note = s.note;
        symbols.push_back(m);
    }
    return symbols;
}
