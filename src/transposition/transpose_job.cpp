#include "transposition/transpose_job.h"

#include "editops/key_signatures.h"
#include "editops/selection_marks.h"
#include "layout/note_column_layout.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_row.h"
#include "store/stave_scans.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <cstdlib>
#include <vector>

namespace
{

// The engine works through cursor 0 of the active version.
constexpr int kCursor = 0;

int keyOfRecord(const std::uint8_t* record)
{
    const KeySignatureRecord& key = KeySignatureView(record);
    return KeyOfSignature(key.m_bKind, key.m_bCount);
}

} // namespace

TransposeJob::TransposeJob(CScore& score, const TransposeJobSettings& settings)
    : m_Score(score), m_Settings(settings)
{
}

bool TransposeJob::inMeasureRange(int measure) const
{
    const int first = m_Settings.nFirstMeasure;
    const int m = std::abs(measure);
    return first < 0 || (first <= m && m <= m_Settings.nLastMeasure);
}

void TransposeJob::recompute(int a, int b)
{
    const int fromClef = m_Source.nClef;
    const int toClef = m_Target.nClef;
    m_Target.interval = ComputeInterval(m_Settings.nType, b, a, m_Target.nSourceKey,
                                        m_Target.nTargetKey, fromClef, toClef);
    m_Source.interval = m_Target.interval;
    m_Source.BuildStates(m_Source.nKey);
    m_Target.BuildStates(m_Target.nKey);
}

void TransposeJob::resetContexts(int a, int b)
{
    const int target = m_Settings.nType == kTransposeKey ? a : 0;
    m_Source.nKey = m_Source.nSourceKey = m_Source.nTargetKey = 0;
    m_Target.nSourceKey = 0;
    m_Target.nTargetKey = target;
    m_Target.nKey = NormaliseKey(target);
    recompute(a, b);
}

bool TransposeJob::staveWanted()
{
    ScoreContext* context = m_Score.GetContext();
    if (m_Settings.nPart == kSelectedStaves)
        return (GetScoreCursor(context, kCursor)->m_pStave[0] & kNodeSelected) != 0;
    if (m_Settings.nPart == kAllParts)
        return true;
    return m_Score.GetStaffEntryPart(kCursor, GetStaveIndex(context, kCursor)) == m_Settings.nPart;
}

void TransposeJob::transposeStave(int a, int b, bool& inRange)
{
    ScoreContext* context = m_Score.GetContext();
    std::uint8_t* stream = GetObjectStream(context, kCursor);
    ObjScan scan(&m_Score, kCursor);
    bool voiceWanted = true;
    int rangeChord = -1;
    resetContexts(a, b);
    for (int at = scan.FindNext(0, nullptr); at >= 0; at = scan.FindNext(at, nullptr)) {
        std::uint8_t* record = stream + at;
        if (HasTag(record, "clef")) {
            const int clef = ClefView(record).m_bClef & 0x7F;
            m_Source.nClef = clef;
            if (m_Settings.nType != kTransposeClef)
                m_Target.nClef = clef;
            recompute(a, b);
        } else if (HasTag(record, "kysg")) {
            const int key = keyOfRecord(record);
            m_Source.nKey = m_Source.nSourceKey = key;
            m_Target.nSourceKey = key;
            m_Target.nTargetKey = m_Settings.nType == kTransposeKey ? key + a : key;
            m_Target.nKey = NormaliseKey(m_Target.nTargetKey);
            recompute(a, b);
        } else if (HasTag(record, "barl")) {
            inRange = inMeasureRange(BarlineView(record).m_nMeasure);
            m_Source.BuildStates(m_Source.nKey);
            m_Target.BuildStates(m_Target.nKey);
        } else if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            if (rangeChord >= 0)
                m_Score.LayoutNoteColumn(rangeChord, kColumnRelayout, kCursor, 0);
            rangeChord = inRange ? at : -1;
        } else if (HasTag(record, "stem")) {
            const int voice = StemView(record).m_bVoice & 0x3F;
            voiceWanted = m_Settings.nVoice == kAllVoices || voice == m_Settings.nVoice;
        } else if (HasTag(record, "not~") && inRange && voiceWanted) {
            NoteRecord& note = NoteView(record);
            const SpelledNote spelled = SpellNote(note.m_bPosition, note.m_bAccidental, m_Source,
                                                  m_Target, m_Settings.nStrategy);
            if (spelled.bChanged && spelled.nPosition >= 0 && spelled.nPosition <= 255) {
                note.m_bPosition = static_cast<std::uint8_t>(spelled.nPosition);
                note.m_bAccidental =
                    static_cast<std::uint8_t>(spelled.bAccidental | (note.m_bAccidental & 0x07));
                if (spelled.bAccidental == 0)
                    note.m_bAccidental &= 0x03;
            }
        } else if (HasTag(record, "guch") && inRange && m_Settings.nType == kTransposeKey &&
                   m_Settings.bTransposeSymbols) {
            GuitarChord& chord = RecordView<ChordDiagramRecord>(record).m_Chord;
            const int s = m_Target.interval.nSemitones;
            if (chord.m_bRoot != 0)
                chord.m_bRoot = TransposeChordNote(chord.m_bRoot, s, m_Target.nTargetKey);
            if (chord.m_bBass != 0)
                chord.m_bBass = TransposeChordNote(chord.m_bBass, s, m_Target.nTargetKey);
        }
    }
    if (rangeChord >= 0)
        m_Score.LayoutNoteColumn(rangeChord, kColumnRelayout, kCursor, 0);
}

void TransposeJob::rewriteKeys(int a)
{
    ScoreContext* context = m_Score.GetContext();
    const CStaffMetrics metrics = StaffMetricsOf(context, kCursor, nullptr);
    std::vector<int> keys;
    ObjScan scan(&m_Score, kCursor);
    for (int at = scan.FindNext(0, "kysg"); at >= 0; at = scan.FindNext(at, "kysg"))
        keys.push_back(at);
    // From the last: a key that goes leaves the earlier offsets as they were.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const std::uint8_t* record = GetObjectStream(context, kCursor) + *it;
        int key = NormaliseKey(keyOfRecord(record) + a);
        if (key < -kMostKeyAccidentals) {
            key = -kMostKeyAccidentals;
            m_bFailed = true;
        }
        const SRect& box = RecordView<VovObject>(record).m_rcBox;
        const SPoint page{(box.left + box.right) / 2 + metrics.m_nOrgX,
                          (box.top + box.bottom) / 2 + metrics.m_nOrgY};
        SetKeySignatureAt(context, page, key < 0 ? kKeyFlats : kKeySharps, std::abs(key));
    }
}

int TransposeJob::Run(int a, int b, bool /*askSymbol*/)
{
    m_bFailed = false;
    m_bCancelled = false;
    m_Source.nType = m_Target.nType = m_Settings.nType;
    m_Source.nClef = m_Settings.nCurrentClef;
    m_Target.nClef = m_Settings.nType == kTransposeClef ? a : m_Settings.nCurrentClef;
    ScoreContext* context = m_Score.GetContext();
    ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true);
    {
        const CCursorGuard guard(&m_Score, kCursor, true);
        ResetCursor(context, kCursor);
        if (SelectScorePart(context, kCursor, m_Settings.nScorePart) == 0) {
            ProgressEnd();
            return 1;
        }
        ProgressSetRange(0, CountPartStaves(context, kCursor, m_Settings.nScorePart));
        ProgressSetStep(1);
        bool inRange = m_Settings.nFirstMeasure < 2;
        const int pages = GetPageCount(context, kCursor);
        for (int page = 0; page < pages && !m_bCancelled; ++page) {
            if (SelectPage(context, kCursor, page) == 0)
                break;
            const int systems = GetSystemCount(context, kCursor);
            for (int system = 0; system < systems && !m_bCancelled; ++system) {
                if (SelectSystem(context, kCursor, system) == 0)
                    break;
                if (system == 0)
                    inRange = m_Settings.nFirstMeasure < 2;
                const int staves = GetStaveCount(context, kCursor);
                for (int stave = 0; stave < staves && !m_bCancelled; ++stave) {
                    if (SelectStave(context, kCursor, stave) == 0)
                        break;
                    if (staveWanted()) {
                        const int clef = m_Target.nClef;
                        transposeStave(a, b, inRange);
                        if (m_Settings.nType == kTransposeKey)
                            rewriteKeys(a);
                        m_Target.nClef = m_Settings.nType == kTransposeClef ? clef : m_Target.nClef;
                    }
                    m_bCancelled = ProgressStepIt() == 0;
                    UnselectStave(context, kCursor);
                }
                UnselectSystem(context, kCursor);
            }
            UnselectPage(context, kCursor);
        }
    }
    ProgressEnd();
    return 1;
}
