/*
 * Reduces the staves of a score to plain values, so that they can be compared without looking at
 * records. ContentOf walks each stave block once and sorts its records into a StaveContent, with
 * stems becoming events and their notes the heads of those events. NiffCarried rewrites one event
 * into the form NIFF can hold, and SameEvent compares two events field by field. SameEvent does no
 * rewriting of its own, so an event from before an export has to go through NiffCarried first.
 */
#include "niff_import_content.h"

#include "store/records/record_view.h"
#include "store/stave_walk.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{

bool is(const std::uint8_t* record, const char* tag)
{
    // Exactly four bytes are compared and no terminator is looked for, so a tag passed in must
    // have four characters.
    return std::memcmp(record, tag, 4) == 0;
}

} // namespace

std::vector<StaveContent> ContentOf(ScoreContext& context)
{
    std::vector<StaveContent> staves;
    ForEachStaveBlock(context, [&](std::uint8_t* block) {
        StaveContent& stave = staves.emplace_back();
        // Chords and grace chords share one count through the stave, starting at 0. A stem takes
        // number, x and grace flag from the last chord met, so the walk relies on a chord's record
        // standing before its stems.
        int chord = -1;
        int chordX = 0;
        bool grace = false;
        ForEachRecordInBlock(block, [&](std::uint8_t* record) {
            if (is(record, "vrte") || is(record, "grcn")) {
                ++chord;
                grace = is(record, "grcn");
                chordX = ChordView(record).m_Header.m_rcBox.left;
            } else if (is(record, "stem")) {
                const StemRecord& stem = StemView(record);
                EventSeen event;
                event.bGrace = grace;
                event.nChord = chord;
                event.nChordX = chordX;
                event.nValue = stem.m_bValue;
                event.nDots = stem.m_bDots & 0x0F;
                event.nShape = stem.m_bShape;
                // The direction is kept apart from the whole shape because NiffCarried changes it
                // and SameEvent compares it, while the shape is not compared.
                event.nDirection = stem.m_bShape & (kStemUp | kStemDown);
                event.nVoice = stem.m_bVoice & 0x03;
                event.nArticulations = stem.m_bArticulations;
                event.nMordent = stem.m_bMordent;
                event.nInvertedMordent = stem.m_bInvertedMordent;
                event.nTurn = stem.m_bTurn;
                event.nFermata = stem.m_bFermataBowing & 0x03;
                event.nTremolo = stem.m_bTremolo & 0x07;
                event.nGlissando = stem.m_bGlissando;
                event.nArpeggio = stem.m_bArpeggio;
                event.bHidden = (stem.m_Header.m_bFlags & kObjHidden) != 0;
                stave.aEvents.push_back(event);
            } else if (is(record, "not~") && !stave.aEvents.empty()) {
                // A note belongs to the event of the last stem, and a note before the first stem
                // is passed over. Position and accidental are added together, so the same index in
                // both lists means the same head.
                const NoteRecord& note = NoteView(record);
                stave.aEvents.back().aPositions.push_back(note.m_bPosition);
                stave.aEvents.back().aAccidentals.push_back(note.m_bAccidental);
            } else if (is(record, "clef")) {
                stave.aClefs.push_back(ClefView(record).m_bClef & 0x7F);
            } else if (is(record, "kysg")) {
                const KeySignatureRecord& key = KeySignatureView(record);
                // Two values in one number: a count of 3 and kind 1 give 301. Times work the same
                // way, so 3 over 4 gives 304.
                stave.aKeys.push_back(key.m_bCount * 100 + key.m_bKind);
            } else if (is(record, "tmsg")) {
                const TimeSignatureRecord& time = TimeSignatureView(record);
                stave.aTimes.push_back(time.m_bNumerator * 100 + time.m_bDenominator);
            } else if (is(record, "dyns")) {
                stave.aDynamics.push_back(DynamicView(record).m_bMark);
            } else if (is(record, "repe")) {
                stave.aRepeats.push_back(SmallMarkView(record).m_bValue);
            } else if (is(record, "temp")) {
                stave.aTempoWords.push_back(TempoWordView(record).m_bWord);
            } else if (is(record, "temk")) {
                const MetronomeRecord& mark = MetronomeView(record);
                stave.aMetronomes.push_back(mark.m_bValue * 1000 + mark.m_wTempo);
            } else if (is(record, "fing") || is(record, "bowg") || is(record, "brth") ||
                       is(record, "pedl")) {
                stave.aMarks.push_back(RecordHeaderOf(record).m_szTag[0] * 100 + SmallMarkView(record).m_bValue);
            } else if (is(record, "guch")) {
                const GuitarChord& chord = ChordDiagramView(record).m_Chord;
                stave.aChordGrids.push_back(chord.m_bGrid);
                // The high four bits of the grid byte are the number of strings, and only that
                // many entries are copied: 0x64 gives 6.
                stave.aChordStrings.emplace_back(std::begin(chord.m_awStrings),
                                                 std::begin(chord.m_awStrings) +
                                                     (chord.m_bGrid >> 4));
                // Root and bass share one number: root 4 over bass 1 gives 1025, and a bass of 0
                // leaves a multiple of 256.
                stave.aChordRoots.push_back(chord.m_bRoot * 256 + chord.m_bBass);
            } else if (is(record, "all8")) {
                ++stave.nOctaveLines;
            } else if (is(record, "pedd")) {
                ++stave.nPedalLines;
            } else if (is(record, "ped^")) {
                ++stave.nPedalChanges;
            } else if (is(record, "ritt") || is(record, "acct")) {
                ++stave.nTempoLines;
            } else if (is(record, "tieb")) {
                // Only the record that starts a tie is counted, not the "tie-" that ends it, so
                // each tie counts once. Slurs are counted the same way.
                ++stave.nTies;
            } else if (is(record, "slur")) {
                ++stave.nSlurs;
            } else if (is(record, "beam")) {
                ++stave.nBeams;
            } else if (is(record, "arpg")) {
                ++stave.nArpeggios;
            } else if (is(record, "tupl")) {
                ++stave.nTuplets;
            }
        });
    });
    return staves;
}

namespace
{

// A mark's bit pair as NIFF places it: above (2) or below (3).
int placedPair(int bits)
{
    // 0 stays 0 and 2 stays 2, while 1 and 3 both become 3.
    return bits == 0 ? 0 : bits == 2 ? 2 : 3;
}

// An ornament byte as NIFF keeps it: above or below, with a sharp, flat or
// natural.
int placedOrnament(int value)
{
    if (value == 0)
        return 0;
    // Values from 0x80 to 0xBF go to one side, and every other value but 0 goes to 0xC0, those
    // under 0x80 included: 0x02 becomes 0xC2.
    const int side = value >= 0x80 && value <= 0xBF ? 0x80 : 0xC0;
    const int accidental = value & 0x0E;
    if (accidental == 0)
        return side;
    // Only one accidental is kept, the lowest bit set: 0x94 becomes 0x84, and 0xC6 becomes 0xC2.
    return side | ((accidental & 0x02) != 0 ? 0x02 : (accidental & 0x04) != 0 ? 0x04 : 0x08);
}

} // namespace

EventSeen NiffCarried(const EventSeen& event)
{
    EventSeen carried = event;
    // The top bit marks a measure rest, whose value stays as it is; any other value is cut to its
    // low four bits.
    const bool measureRest = (event.nValue & 0x80) != 0;
    if (!measureRest) {
        // Code 0 is the long, written with the breve's head.
        const int code = event.nValue & 0x0F;
        carried.nValue = code == 0 ? 1 : code;
    }
    // Whole notes, breves and rests take no stem side.
    if (carried.nValue <= 2 || measureRest || event.aPositions.empty())
        carried.nDirection = event.aPositions.empty() ? 0
                             : carried.nValue <= 2    ? 0
                                                      : event.nDirection;
    // The byte holds four pairs of bits, each rewritten in its own place: 0x61 is 01 10 00 01 and
    // becomes 11 10 00 11, or 0xE3.
    int articulations = 0;
    for (int shift = 0; shift < 8; shift += 2)
        articulations |= placedPair((event.nArticulations >> shift) & 0x03) << shift;
    carried.nArticulations = articulations;
    carried.nFermata = placedPair(event.nFermata);
    // Only a glissando's start and end are written.
    if (event.nGlissando != 0x80 && event.nGlissando != 0xC0)
        carried.nGlissando = 0;
    carried.nMordent = placedOrnament(event.nMordent);
    carried.nInvertedMordent = placedOrnament(event.nInvertedMordent);
    carried.nTurn = placedOrnament(event.nTurn);
    // Heads by staff position, as the score orders them for either stem.
    std::vector<std::pair<int, int>> heads;
    // Each accidental is paired with its position so that it moves along when sorted. Positions 5
    // and 2 with accidentals 128 and 0 come out as 2 with 0, then 5 with 128. Both lists must be
    // equally long, as ContentOf fills them.
    for (std::size_t i = 0; i < event.aPositions.size(); ++i)
        heads.emplace_back(event.aPositions[i], event.aAccidentals[i]);
    std::sort(heads.begin(), heads.end());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        carried.aPositions[i] = heads[i].first;
        carried.aAccidentals[i] = heads[i].second;
    }
    return carried;
}

bool SameEvent(const EventSeen& a, const EventSeen& b)
{
    // Chord number, chord x and shape are left out, and of the arpeggio only the top bit counts.
    // Heads are compared in order, so the same chord listed in another order is a different event.
    return a.bGrace == b.bGrace && a.nValue == b.nValue && a.nDots == b.nDots &&
           a.nDirection == b.nDirection && a.nVoice == b.nVoice &&
           a.nArticulations == b.nArticulations && a.nMordent == b.nMordent &&
           a.nInvertedMordent == b.nInvertedMordent && a.nTurn == b.nTurn &&
           a.nFermata == b.nFermata && a.nTremolo == b.nTremolo && a.bHidden == b.bHidden &&
           a.nGlissando == b.nGlissando && (a.nArpeggio & 0x80) == (b.nArpeggio & 0x80) &&
           a.aPositions == b.aPositions && a.aAccidentals == b.aAccidentals;
}

std::ostream& operator<<(std::ostream& out, const EventSeen& e)
{
    out << "{" << (e.bGrace ? "grace " : "") << "value " << e.nValue << " dots " << e.nDots
        << " dir " << e.nDirection << " voice " << e.nVoice << " artc " << e.nArticulations
        << " orn " << e.nMordent << "/" << e.nInvertedMordent << "/" << e.nTurn << " ferm "
        << e.nFermata << " trem " << e.nTremolo << " glis " << e.nGlissando << " arpg "
        << e.nArpeggio << (e.bHidden ? " hidden" : "") << " heads";
    for (std::size_t i = 0; i < e.aPositions.size(); ++i)
        out << " " << e.aPositions[i] << ":" << e.aAccidentals[i];
    return out << "}";
}
