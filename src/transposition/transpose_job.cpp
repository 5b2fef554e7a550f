/*
 * Transposes a score part in place by walking its staves with one cursor. Run selects page, system
 * and stave in turn, and each wanted stave first goes through transposeStave, which reads the
 * clefs and key signatures as they were written; keys or clefs are rewritten and stems turned only
 * after that. m_Source and m_Target hold the clef, key and running alterations of the two sides,
 * and recompute has to follow each change of clef or key so that notes, rests and slurs are moved
 * by the interval now in force. The measure range is carried on from system to system.
 */
#include "transposition/transpose_job.h"

#include "app/app_settings.h"
#include "editops/selection_marks.h"
#include "layout/note_column_layout.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_scans.h"
#include "transposition/chord_library_match.h"
#include "transposition/transpose_stave.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <cstdlib>

namespace
{

// Bit 0 of the Transpose settings' first word: spell enharmonically.
constexpr std::uint16_t kEnharmonicBit = 0x0001;

} // namespace

TransposeJob::TransposeJob(CScore& score, const TransposeJobSettings& settings)
    : m_Score(score), m_Settings(settings)
{
}

void TransposeJob::recompute()
{
    // Between clefs b counts octaves and nothing gives a direction.
    const bool clefs = m_Settings.nType == kTransposeClef;
    // The third argument means octaves for a clef change and half steps for a pitch change; for a
    // key change it is not read, since the interval then comes from the two keys. In a half-step
    // job both keys are equal, so ComputeInterval goes by the job type even when a direction is
    // given.
    m_Target.interval = ComputeInterval(m_Settings.nType, clefs ? kStay : m_nB, clefs ? m_nB : m_nA,
                                        m_Target.nSourceKey, m_Target.nTargetKey, m_Source.nClef,
                                        m_Target.nClef);
    m_Source.interval = m_Target.interval;
    m_Source.BuildStates(m_Source.nKey);
    m_Target.BuildStates(m_Target.nKey);
}

void TransposeJob::startStave()
{
    // Only the keys go back to zero. The clefs stay as they are until the walk meets a clef
    // record.
    m_Source.nKey = m_Source.nSourceKey = m_Source.nTargetKey = 0;
    m_Target.nSourceKey = 0;
    m_Target.nTargetKey = m_Settings.nType == kTransposeKey ? m_nA : 0;
    // With no signature yet, the difference itself is the target key: 9 would be nine sharps and
    // becomes (9 + 7) % 12 - 7 = -3, three flats.
    m_Target.nKey = NormaliseKey(m_Target.nTargetKey);
    recompute();
}

bool TransposeJob::staveWanted()
{
    // The stave is the one selected on the cursor, so this may be asked only between SelectStave
    // and UnselectStave.
    ScoreContext* context = m_Score.GetContext();
    if (m_Settings.nPart == kSelectedStaves)
        return (GetScoreCursor(context, kTransposeCursor)->m_pStave[0] & kNodeSelected) != 0;
    if (m_Settings.nPart == kAllParts)
        return true;
    return m_Score.GetStaffEntryPart(kTransposeCursor, GetStaveIndex(context, kTransposeCursor)) ==
           m_Settings.nPart;
}

int TransposeJob::verticalShift(int space) const
{
    // From C to D the interval is 2 half steps, which KeyStepShift turns into 1 step. In a
    // half-step job both clefs are the same and the result is 0, so rests, symbols and slurs stay
    // where they are.
    const int steps = m_Settings.nType == kTransposeKey
                          ? KeyStepShift(m_Target.interval.nSemitones, m_Target.nSourceKey,
                                         m_Target.nTargetKey)
                          : ClefOffset(m_Target.nClef) - ClefOffset(m_Source.nClef) +
                                7 * (m_Settings.nType == kTransposeClef ? m_nB : 0);
    return StepsToDy(steps, space);
}

void TransposeJob::moveTiesOf(int note, int dy, bool below)
{
    std::uint8_t* stream = GetObjectStream(m_Score.GetContext(), kTransposeCursor);
    // The upper half of the byte is changed only if it already marks a tie start, and the lower
    // half is kept.
    NoteRecord& head = NoteView(stream + note);
    // A tie in one system curves by the mark on its first note.
    if ((head.m_bTies & 0xF0) == kTieStartAbove || (head.m_bTies & 0xF0) == kTieStartBelow)
        head.m_bTies = static_cast<std::uint8_t>((head.m_bTies & 0x0F) |
                                                 (below ? kTieStartBelow : kTieStartAbove));
    // The tie records stand directly behind their note, so the first record with another tag ends
    // the loop.
    for (int at = note + RecordSizeOf(stream + note);
         HasTag(stream + at, "tieb") || HasTag(stream + at, "tie-"); at += RecordSizeOf(stream + at))
        MoveCurve(CurveView(stream + at), dy, below);
}

void TransposeJob::transposeStave(CMeasureRange& range, bool askSymbol)
{
    // State set by one record governs those after it: a stem decides whether the notes up to the
    // next stem belong to the wanted voice, and a column record becomes the column that waits for
    // its layout.
    ScoreContext* context = m_Score.GetContext();
    const CStaffMetrics metrics = StaffMetricsOf(context, kTransposeCursor, nullptr);
    const int space = TransposeStaffSpace(metrics);
    ObjScan scan(&m_Score, kTransposeCursor);
    bool voiceWanted = true;
    int rangeChord = -1;
    // The walk starts after the stave-begin record, where both contexts
    // go back to no key.
    startStave();
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        // The stream is fetched again in each round, so no pointer from an earlier record is kept
        // past LayoutNoteColumn.
        std::uint8_t* record = GetObjectStream(context, kTransposeCursor) + at;
        const int v = verticalShift(space);
        if (HasTag(record, "slur") || HasTag(record, "slu-")) {
            MoveCurve(CurveView(record), v, std::nullopt);
        } else if (HasTag(record, "clef")) {
            const int clef = ClefView(record).m_bClef & 0x7F;
            m_Source.nClef = clef;
            // In a clef job the target clef is the one Run was given; otherwise both sides read
            // the stave's own clef.
            if (m_Settings.nType != kTransposeClef)
                m_Target.nClef = clef;
            recompute();
        } else if (HasTag(record, "kysg")) {
            const KeySignatureRecord& key = KeySignatureView(record);
            const int d = KeyOfSignature(key.m_bKind, key.m_bCount);
            m_Source.nKey = m_Source.nSourceKey = m_Target.nSourceKey = d;
            // The difference is added to each signature met, so key changes within the piece keep
            // their distance. With m_nA = 3, two sharps become five, and five sharps become 8,
            // which is normalised to -4.
            m_Target.nTargetKey = m_Settings.nType == kTransposeKey ? d + m_nA : d;
            m_Target.nKey = NormaliseKey(m_Target.nTargetKey);
            recompute();
        } else if (HasTag(record, "barl")) {
            range.AtBarline(BarlineView(record).m_nMeasure);
            m_Source.BuildStates(m_Source.nKey);
            m_Target.BuildStates(m_Target.nKey);
        } else if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            // A column can be laid out only when its notes have their new positions, so that waits
            // until the next column begins. Columns outside the range set rangeChord to -1 and are
            // not touched.
            if (rangeChord >= 0)
                m_Score.LayoutNoteColumn(rangeChord, kColumnRelayout, kTransposeCursor, 0);
            rangeChord = range.In() ? at : -1;
        } else if (HasTag(record, "stem")) {
            StemRecord& stem = StemView(record);
            voiceWanted = m_Settings.nVoice == kAllVoices || (stem.m_bVoice & 0x3F) == m_Settings.nVoice;
            // A stem without notes is a rest; with no note to re-spell, its box is shifted by the
            // general step shift.
            if (StemNoteCount(stem) == 0 && range.In() && voiceWanted && m_Settings.bMoveRests)
                OffsetSRect(stem.m_Header.m_rcBox, 0, v);
        } else if (HasTag(record, "guch") && range.In()) {
            ChordDiagramRecord& symbol = RecordView<ChordDiagramRecord>(record);
            if (m_Settings.nType == kTransposeKey && m_Settings.bTransposeSymbols) {
                const int s = m_Target.interval.nSemitones;
                GuitarChord& chord = symbol.m_Chord;
                // 0 stands for no root or no bass. The library is searched after both have been
                // renamed, so that it sees the new chord.
                if (chord.m_bRoot != 0)
                    chord.m_bRoot = TransposeChordNote(chord.m_bRoot, s, m_Target.nTargetKey);
                if (chord.m_bBass != 0)
                    chord.m_bBass = TransposeChordNote(chord.m_bBass, s, m_Target.nTargetKey);
                MatchLibrary(symbol, askSymbol);
            }
            OffsetSRect(symbol.m_Header.m_rcBox, 0, v);
        } else if (HasTag(record, "not~") && range.In() && voiceWanted) {
            NoteRecord& note = NoteView(record);
            // The old position is needed again for the tie shift, after the record has been
            // overwritten.
            const int from = note.m_bPosition;
            const SpelledNote spelled =
                SpellNote(from, note.m_bAccidental, m_Source, m_Target, m_Settings.nStrategy);
            // The position is stored in one byte, so a result outside 0..255 leaves position,
            // accidental and ties as they were.
            if (!spelled.bChanged || spelled.nPosition < 0 || spelled.nPosition > 255)
                continue;
            note.m_bPosition = static_cast<std::uint8_t>(spelled.nPosition);
            // The low bits of the byte are not part of the accidental code. A new sign keeps three
            // of them, no sign keeps only two: 0x25 becomes 0x85 with the code 0x80, and 0x01
            // without a sign.
            note.m_bAccidental = spelled.bAccidental != 0
                                     ? static_cast<std::uint8_t>(spelled.bAccidental |
                                                                 (note.m_bAccidental & 0x07))
                                     : static_cast<std::uint8_t>(note.m_bAccidental & 0x03);
            moveTiesOf(at, StepsToDy(spelled.nPosition - from, space),
                       spelled.nPosition < kMiddleLine);
        }
    }
    // No further column record follows to trigger the layout of the last one.
    if (rangeChord >= 0)
        m_Score.LayoutNoteColumn(rangeChord, kColumnRelayout, kTransposeCursor, 0);
}

int TransposeJob::Run(int a, int b, bool askSymbol)
{
    m_nA = a;
    m_nB = b;
    m_bFailed = false;
    m_bCancelled = false;
    m_bEnharmonic = (g_TranspBlock.Word(0) & kEnharmonicBit) != 0;
    m_Source.nType = m_Target.nType = m_Settings.nType;
    m_Source.nClef = m_Settings.nCurrentClef;
    // In a clef job a is the target clef itself; the other jobs start with both sides in the
    // current clef.
    m_Target.nClef = m_Settings.nType == kTransposeClef ? a : m_Settings.nCurrentClef;
    ScoreContext* context = m_Score.GetContext();
    ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true);
    {
        const CCursorGuard guard(&m_Score, kTransposeCursor, true);
        ResetCursor(context, kTransposeCursor);
        if (SelectScorePart(context, kTransposeCursor, m_Settings.nScorePart) != 0) {
            ProgressSetRange(0, CountPartStaves(context, kTransposeCursor, m_Settings.nScorePart));
            ProgressSetStep(1);
            CMeasureRange range(m_Settings.nFirstMeasure, m_Settings.nLastMeasure);
            const int pages = GetPageCount(context, kTransposeCursor);
            for (int page = 0; page < pages && !m_bCancelled; ++page) {
                // A failed selection leaves its loop before the matching Unselect call, so only
                // levels that were selected are released.
                if (SelectPage(context, kTransposeCursor, page) == 0)
                    break;
                const int systems = GetSystemCount(context, kTransposeCursor);
                for (int system = 0; system < systems && !m_bCancelled; ++system) {
                    if (SelectSystem(context, kTransposeCursor, system) == 0)
                        break;
                    if (system == 0)
                        range.StartPage();
                    // Every stave of a system starts where the system does.
                    const CMeasureRange systemStart = range;
                    const int staves = GetStaveCount(context, kTransposeCursor);
                    for (int stave = 0; stave < staves && !m_bCancelled; ++stave) {
                        if (SelectStave(context, kTransposeCursor, stave) == 0)
                            break;
                        if (staveWanted()) {
                            // The stave before has moved the range on to the end of the system, so
                            // it is set back here. After the last wanted stave it stays at the
                            // end, where the next system goes on.
                            range = systemStart;
                            // transposeStave advances range by reference; the passes after it need
                            // the state at the start of the stave and get this copy.
                            const CMeasureRange atStart = range;
                            const int targetClef = m_Target.nClef;
                            transposeStave(range, askSymbol);
                            if (m_Settings.nType == kTransposeKey)
                                rewriteKeys(atStart);
                            else if (m_Settings.nType == kTransposeClef)
                                rewriteClefs(atStart);
                            if (m_Settings.bAdjustStems)
                                adjustStems(atStart);
                            // The next stave has to start with the job's target clef, whatever the
                            // passes over this one left there.
                            if (m_Settings.nType == kTransposeClef)
                                m_Target.nClef = targetClef;
                        }
                        // Staves that were not wanted are stepped too, because the progress range
                        // counts all staves of the part. A cancel only sets the flag, so stave,
                        // system and page are still unselected on the way out.
                        m_bCancelled = ProgressStepIt() == 0;
                        UnselectStave(context, kTransposeCursor);
                    }
                    UnselectSystem(context, kTransposeCursor);
                }
                UnselectPage(context, kTransposeCursor);
            }
        }
    }
    ProgressEnd();
    // Also 1 after a cancel, or when the score part could not be selected.
    return 1;
}
