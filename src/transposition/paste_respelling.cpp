/*
 * Rewrites the selected notes of a stave so that they keep their sounding pitch under the clef and
 * key in force where they now stand. One pass over the object stream tracks two clef and key
 * pairs, one for reading the old positions and one for writing the new ones. Each note goes from
 * position to pitch through the source pair, then back to position and accidental through the
 * other. Chords are laid out again as the walk leaves them, and stem directions are adjusted last,
 * once the notes have moved.
 */
#include "transposition/paste_respelling.h"

#include "layout/note_column_layout.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/staff_row.h"
#include "store/stave_scans.h"
#include "transposition/transpose_pitch.h"
#include "transposition/transpose_stave.h"
#include "vovdoc/score_object.h"

#include <array>
#include <map>

namespace
{

// Step (C = 0) and alteration of each pitch class, spelled with sharps and
// with flats.
constexpr std::array<std::array<int, 2>, 12> kSharpSpelling = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}}};
constexpr std::array<std::array<int, 2>, 12> kFlatSpelling = {
    {{0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}, {3, 0}, {4, -1}, {4, 0}, {5, -1}, {5, 0}, {6, -1}, {6, 0}}};
// The head bits of the accidental byte, and the parenthesis bit.
constexpr std::uint8_t kHeadBits = 0x03;
constexpr std::uint8_t kParenthesised = 0x04;

} // namespace

// Flat keys spell from the flat table, all others from the sharp one. Pitch 10 in key -1 becomes
// step 6 lowered by one, which the key already supplies, so no accidental is set; in key 0 it
// becomes step 5 raised, with an accidental.
KeySpelling SpellPitchInKey(int pitch, int key)
{
    const auto& table = key < 0 ? kFlatSpelling : kSharpSpelling;
    const auto& [letter, alteration] = table[static_cast<std::size_t>(FloorMod(pitch, kSemitonesPerOctave))];
    // Taking off the alteration and the letter's own pitch leaves a multiple of twelve, so the
    // octave is right below zero too: pitch -2 spelled as a flat gives -2 + 1 - 11 = -12, octave
    // -1.
    const int natural = pitch - alteration - MajorPitch(letter);
    const int octave = (natural - FloorMod(natural, kSemitonesPerOctave)) / kSemitonesPerOctave;
    KeySpelling out;
    out.nStep = octave * kStepsPerOctave + letter;
    out.nAlteration = alteration;
    const int inKey = KeyAlteration(key, letter);
    if (inKey != alteration)
        out.bAccidental = AccidentalOfAlteration(alteration);
    return out;
}

int RespellPastedNotes(CScore& score, const PasteRespelling& paste)
{
    ScoreContext* context = score.GetContext();
    const int space = TransposeStaffSpace(StaffMetricsOf(context, kTransposeCursor, nullptr));
    int sourceClef = paste.nSourceClef;
    int sourceKey = paste.nSourceKey;
    int clef = paste.nSourceClef;
    int key = paste.nSourceKey;
    // Accidentals written on the source notes, by position, for the notes
    // after them in the measure.
    std::map<int, int> written;
    bool marked = false;
    int chord = -1;
    bool chordMarked = false;
    int changed = 0;
    // A chord's stems and notes follow its record, so its layout waits until the next chord begins
    // or the walk ends. Chords without a selected stem are left alone.
    const auto layout = [&] {
        if (chord >= 0 && chordMarked)
            score.LayoutNoteColumn(chord, kColumnRelayout, kTransposeCursor, 0);
    };
    ObjScan scan(&score, kTransposeCursor);
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        std::uint8_t* record = GetObjectStream(context, kTransposeCursor) + at;
        if (HasTag(record, "clef")) {
            clef = ClefView(record).m_bClef & 0x7F;
            // A selected clef changes how later notes are read as well as written. An unselected
            // one changes only the writing, unless respelling is off.
            if ((RecordView<VovObject>(record).m_bFlags & kObjSelected) != 0 || !paste.bRespell)
                sourceClef = clef;
        } else if (HasTag(record, "kysg")) {
            key = KeyOfSignature(KeySignatureView(record).m_bKind, KeySignatureView(record).m_bCount);
            if (!paste.bKeepSourceKey)
                sourceKey = key;
        } else if (HasTag(record, "barl")) {
            written.clear();
        } else if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            layout();
            chord = at;
            chordMarked = false;
        } else if (HasTag(record, "stem")) {
            marked = (RecordView<VovObject>(record).m_bFlags & kObjSelected) != 0;
            chordMarked = chordMarked || marked;
        } else if (HasTag(record, "not~") && marked && (clef != sourceClef || key != sourceKey)) {
            NoteRecord& note = NoteView(record);
            const int from = note.m_bPosition;
            int alteration = KeyAlteration(sourceKey, FloorMod(StepIndexOf(from, sourceClef), kStepsPerOctave));
            // An accidental on the note itself is stored before the lookup, so it overrides the
            // key for this note and for later ones at the same source position until a barline.
            // The map is keyed by the old position, so it must be filled before the note moves.
            if ((note.m_bAccidental & 0xF8) != 0)
                written[from] = AlterationOfAccidental(note.m_bAccidental);
            if (const auto it = written.find(from); it != written.end())
                alteration = it->second;
            int pitch = SoundingPitch(StepIndexOf(from, sourceClef), alteration);
            KeySpelling spelled = SpellPitchInKey(pitch, key);
            int position = PositionOfStep(spelled.nStep, clef);
            if (paste.nRange > 0) {
                // A note outside the range moves by one octave at most. With nRange 5, positions
                // 118 to 146 stay; lower ones go up and higher ones go down.
                if (position < 2 * (64 - paste.nRange))
                    spelled = SpellPitchInKey(pitch += kSemitonesPerOctave, key);
                else if (position > 2 * paste.nRange + 136)
                    spelled = SpellPitchInKey(pitch -= kSemitonesPerOctave, key);
                position = PositionOfStep(spelled.nStep, clef);
            }
            // The position is stored in one byte, so a note that would not fit keeps its old
            // position and accidental and is not counted.
            if (position < 0 || position > 255)
                continue;
            note.m_bPosition = static_cast<std::uint8_t>(position);
            // The head bits always survive, but the parenthesis bit stays only if there is still
            // an accidental for it to enclose.
            note.m_bAccidental =
                spelled.bAccidental != 0
                    ? static_cast<std::uint8_t>(spelled.bAccidental |
                                                (note.m_bAccidental & (kHeadBits | kParenthesised)))
                    : static_cast<std::uint8_t>(note.m_bAccidental & kHeadBits);
            std::uint8_t* stream = GetObjectStream(context, kTransposeCursor);
            // Tie records directly after the note move by the same number of steps as its head;
            // the first record of another kind ends the run.
            for (int tie = at + RecordSizeOf(stream + at);
                 HasTag(stream + tie, "tieb") || HasTag(stream + tie, "tie-");
                 tie += RecordSizeOf(stream + tie))
                MoveCurve(CurveView(stream + tie), StepsToDy(position - from, space), std::nullopt);
            ++changed;
        }
    }
    // No further chord record follows the last chord, so it is laid out here.
    layout();
    if (paste.bAdjustStems)
        AdjustStemDirections(
            score,
            [](const StemRecord& stem) { return (stem.m_Header.m_bFlags & kObjSelected) != 0; },
            nullptr);
    return changed;
}
