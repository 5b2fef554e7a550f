/*
 * Deletes records from staves, either the marked ones or the stems of chosen voices, and keeps
 * what depends on them in step: text strings, voice counters, stem counts, tie flags, arpeggios
 * and cross-staff heads. CStaveDeletion walks one stave through cursor 0 and gets from each
 * handler the offset to go on from, since a removal pulls the later records forward. RemoveVoices
 * runs that walk over every stave of a scope with MIDI updates paused, then puts the cursor back
 * and refreshes the MIDI once for the scope.
 */
#include "editops/record_deletion.h"

#include "editops/cross_staff_counts.h"
#include "editops/selection_marks.h"
#include "editops/stream_records.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"
#include "store/tagged_cursors.h"
#include "store/text_table.h"

namespace
{

// Bit 4 and bit 5 of a head's placement byte: drawn in the stave below or above.
constexpr std::uint8_t kHeadInNeighbour = 0x30;

// Removes n bytes at the offset of the cursor's stave, moving the cursors.
bool removeSpace(ScoreContext* context, int cursor, int offset, int n)
{
    // The space is deleted at the cursor's place, so the cursor has to reach the offset first; if
    // it cannot, nothing is removed.
    return GoToObject(context, cursor, offset) != 0 &&
           DeleteObjectSpace(context, cursor, n) != nullptr;
}

// Takes the strings of the chords and texts in [offset, offset + n) out of
// the stave's text table, before their records go.
void removeStrings(IScoreHost* host, int cursor, int offset, int n)
{
    ScoreContext* context = host->GetContext();
    std::uint8_t* block = context->m_aCursors[cursor].m_pStave;
    CStaveTextTable texts(host, cursor);
    for (int at = offset; at < offset + n;) {
        const std::uint8_t* record = StreamRecordAt(block, at);
        if (record == nullptr)
            return;
        int index = 0;
        if (HasTag(record, "text"))
            index = TextView(record).m_nText;
        else if (IsChordRecord(record))
            index = ChordView(record).m_nLyric;
        // Removing an entry lowers the indexes above it in every record.
        if (index > 0 && texts.GetEntry(index) != nullptr)
            texts.RemoveEntry(index);
        at += RecordSizeOf(record);
    }
}

// The strings must go first, because their indexes can be read only while the records are still
// there. The result is the number of bytes taken out, 0 when the space could not be deleted.
int removeRange(IScoreHost* host, int cursor, int offset, int n)
{
    removeStrings(host, cursor, offset, n);
    return removeSpace(host->GetContext(), cursor, offset, n) ? n : 0;
}

class CStaveDeletion
{
public:
    CStaveDeletion(IScoreHost* host, bool marked, const VoiceFilter& filter, bool& wholeRest)
        : m_pHost(host), m_pContext(host->GetContext()), m_bMarked(marked), m_Filter(filter),
          m_rWholeRest(wholeRest)
    {
    }

    int Run();

private:
    // Read from the cursor at each use, so that no block address is kept across a removal.
    std::uint8_t* block() const { return m_pContext->m_aCursors[kPositionCursor].m_pStave; }
    StaveHeader& header() const { return *StaveHeaderOf(block()); }
    // Handles the candidate at the offset; where the walk goes on.
    int deleteCandidate(int offset, const std::uint8_t* record, int type);
    int deleteStem(int offset, const std::uint8_t* stem);
    // Returns the same offset, because the record that followed now begins there.
    int removeRecord(int offset)
    {
        const std::uint8_t* record = StreamRecordAt(block(), offset);
        m_nRemoved += removeRange(m_pHost, kPositionCursor, offset, RecordSizeOf(record));
        return offset;
    }

    IScoreHost* m_pHost;
    ScoreContext* m_pContext;
    bool m_bMarked;
    VoiceFilter m_Filter;
    // Only ever set to true here, so one flag can gather the answer over many staves; the caller
    // has to clear it first.
    bool& m_rWholeRest;
    int m_nRemoved = 0;
    int m_nLastNote = -1; // the last head passed over and kept
    // Set when a removed stem had a head drawn in a neighbouring stave; Run() then updates the
    // counts once, after the walk.
    bool m_bCrossStaff = false;
};

// Removes the stem with its group, or the whole chord when it was the last stem. The result is
// where the walk goes on: past the stem record when its voice is kept, the stem's offset when no
// chord owns it, else the chord's offset. With a chord at 100 and stems at 140 and 180, deleting
// the first returns 100, and the walk passes the chord record again before it meets the other
// stem.
int CStaveDeletion::deleteStem(int offset, const std::uint8_t* stem)
{
    const auto& record = *reinterpret_cast<const StemRecord*>(stem);
    const int voice = record.m_bVoice & 0x03;
    if (!m_bMarked && m_Filter[voice] == 0)
        return offset + RecordSizeOf(stem);
    if (header().m_anVoiceStems[voice] > 0)
        --header().m_anVoiceStems[voice];
    // A stem without heads sets the flag when the low nibble of its value is 1 or bit 7 is set.
    if (StemNoteCount(record) == 0 && ((record.m_bValue & 0x0F) == 1 || (record.m_bValue & 0x80)))
        m_rWholeRest = true;
    const int chord = FindChordOfStem(m_pContext, kPositionCursor, offset);
    const int extent = StemGroupSize(stem, header().m_nUsed - offset);
    // The heads are looked at before the removal, as their placement bytes go with them.
    for (int at = offset + RecordSizeOf(stem); at < offset + extent;) {
        const std::uint8_t* part = StreamRecordAt(block(), at);
        if (part == nullptr)
            break;
        if (HasTag(part, "not~") && (NoteView(part).m_bPlacement & kHeadInNeighbour) != 0)
            m_bCrossStaff = true;
        at += RecordSizeOf(part);
    }
    if (record.m_bGlissando != 0)
        CStemCursor(m_pHost, kPositionCursor, offset).RemoveGlissando(false);
    m_nLastNote = -1;
    std::uint8_t* chordRecord = chord >= 0 ? StreamRecordAt(block(), chord) : nullptr;
    if (chordRecord == nullptr) {
        m_nRemoved += removeRange(m_pHost, kPositionCursor, offset, extent);
        return offset;
    }
    // Done while the stem is still in the stream, since its offset means another record
    // afterwards.
    SetChordStemNote(m_pContext, kPositionCursor, chord, offset, 0);
    if ((ChordView(chordRecord).m_bStems & 0x0F) > 1) {
        m_nRemoved += removeRange(m_pHost, kPositionCursor, offset, extent);
        // The removal may leave the old pointer stale, so the chord is fetched again. The count is
        // in the low nibble and was above 1, so subtracting 1 cannot borrow from the high nibble:
        // 0x23 becomes 0x22.
        chordRecord = StreamRecordAt(block(), chord);
        ChordView(chordRecord).m_bStems =
            static_cast<std::uint8_t>(ChordView(chordRecord).m_bStems - 1);
        m_pHost->LayoutNoteColumn(chord, 1, kPositionCursor, 0);
        return chord;
    }
    // The chord's last stem: a two-staff arpeggio first becomes two, so that
    // the half in the other stave keeps an arpeggio of its own.
    if ((record.m_bArpeggio & 0x80) != 0) {
        // Only the records between the chord record and its first stem are searched, and the
        // search ends at the first arpeggio that spans two staves.
        const int stems = ChordStemsStart(chordRecord, header().m_nUsed - chord);
        for (int at = chord + RecordSizeOf(chordRecord); at < chord + stems;) {
            const std::uint8_t* arpeggio = StreamRecordAt(block(), at);
            if (arpeggio == nullptr)
                break;
            if (HasTag(arpeggio, "arpg") &&
                ArpeggioView(arpeggio).m_bFirstStave != ArpeggioView(arpeggio).m_bLastStave) {
                CArpeggioCursor(m_pHost, kPositionCursor, at).SplitArpeggio();
                chordRecord = StreamRecordAt(block(), chord);
                break;
            }
            at += RecordSizeOf(arpeggio);
        }
    }
    // Measured only now, after a possible split, so that the size fits the stream as it stands.
    const int size = GetChordSize(chordRecord, header().m_nUsed - chord);
    m_nRemoved += removeRange(m_pHost, kPositionCursor, chord, size);
    return chord;
}

int CStaveDeletion::deleteCandidate(int offset, const std::uint8_t* record, int type)
{
    // The result is the offset to go on from: the same one after a removal, the next record's when
    // this one stays.
    switch (type) {
    case OT_ARPG: {
        CursorMark mark{};
        SaveCursor(m_pContext, kPositionCursor, mark);
        CArpeggioCursor arpeggio(m_pHost, kPositionCursor, offset);
        // A half that goes alone would leave the other half linked to
        // nothing: the two become arpeggios of their own staves first.
        if (ArpeggioView(record).m_bFirstStave != ArpeggioView(record).m_bLastStave)
            arpeggio.SplitArpeggio();
        // The cursor is put back after each arpeggio step, so that the next one starts from the
        // place saved above.
        RestoreCursor(m_pContext, kPositionCursor, mark);
        arpeggio.ClearStemMarks();
        RestoreCursor(m_pContext, kPositionCursor, mark);
        return removeRecord(offset);
    }
    // These kinds stay in the stave even when marked.
    case OT_BARL:
    case OT_BEAM:
    case OT_BEAM_PART:
    case OT_KYSG:
    case OT_SBEG:
    case OT_SEND:
    case OT_TMSG:
        return offset + RecordSizeOf(record);
    case OT_CLEF:
        // A clef is removed only when bit 7 of its clef byte is set; without that bit it stays.
        return (ClefView(record).m_bClef & 0x80) != 0 ? removeRecord(offset)
                                                      : offset + RecordSizeOf(record);
    case OT_GRCN:
    // The record stays and only loses its selected bit.
    case OT_VRTE:
        StreamRecordAt(block(), offset)[5] &= static_cast<std::uint8_t>(~kObjSelected);
        return offset + RecordSizeOf(record);
    case OT_STEM:
        return deleteStem(offset, record);
    case OT_TIEB:
    case OT_TIE_END:
        // The tie flags belong to the last head passed over. Removing an OT_TIEB clears the high
        // nibble and removing an OT_TIE_END the low one: 0x31 becomes 0x01 or 0x30.
        if (m_nLastNote >= 0) {
            std::uint8_t* note = StreamRecordAt(block(), m_nLastNote);
            NoteView(note).m_bTies &= type == OT_TIEB ? 0x0F : 0xF0;
        }
        return removeRecord(offset);
    default:
        return removeRecord(offset);
    }
}

int CStaveDeletion::Run()
{
    ScoreCursor* c = GetScoreCursor(m_pContext, kPositionCursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE || static_cast<std::int16_t>(header().m_nLastObject) < 0)
        return 0;
    // The limit is read again in each round, because removals change it. The record at
    // m_nLastObject itself is not visited.
    for (int offset = 0; offset < header().m_nLastObject;) {
        const std::uint8_t* record = StreamRecordAt(block(), offset);
        if (record == nullptr)
            break;
        const int type = GetObjectType(record);
        // Without marks only stems and OT_VRTE records are candidates; deleteStem then applies the
        // voice filter, and an OT_VRTE is merely deselected.
        const bool candidate = m_bMarked ? IsRecordMarked(record)
                                         : (type == OT_STEM || type == OT_VRTE);
        if (!candidate) {
            if (type == OT_NOTE)
                m_nLastNote = offset;
            offset += RecordSizeOf(record);
            continue;
        }
        const int next = deleteCandidate(offset, record, type);
        // After a step back to the chord, the remembered head may have been removed or moved, so
        // it is forgotten until the walk passes another.
        if (next < offset)
            m_nLastNote = -1;
        offset = next;
    }
    if (m_bCrossStaff)
        UpdateCrossStaffCounts(m_pContext, kPositionCursor);
    return m_nRemoved;
}

// Calls visit() with cursor 0 on every stave of the scope.
template <typename Visit> void forEachStaveOf(ScoreContext* context, int level, Visit visit)
{
    // Cursor 0 itself is moved and is not put back, so the caller has to save it. Each loop ends
    // at the first selection that fails.
    constexpr int c0 = kPositionCursor;
    auto staves = [&] {
        for (int n = 0; n < GetStaveCount(context, c0) && SelectStave(context, c0, n) != 0; ++n)
            visit();
    };
    auto systems = [&](int from) {
        for (int s = from; s < GetSystemCount(context, c0) && SelectSystem(context, c0, s) != 0;
             ++s)
            staves();
    };
    // The starting system applies to the first page only: from page 2, system 3, page 2 begins at
    // system 3 and page 3 at system 0.
    auto pages = [&](int from, int fromSystem) {
        for (int p = from; p < GetPageCount(context, c0) && SelectPage(context, c0, p) != 0; ++p)
            systems(p == from ? fromSystem : 0);
    };
    switch (level) {
    case SL_SCORE:
        for (int sp = 0; sp < context->m_nScorePartCount && SelectScorePart(context, c0, sp) != 0;
             ++sp)
            pages(0, 0);
        break;
    case SL_SCOREPART:
        pages(0, 0);
        break;
    case SL_PAGE:
        systems(0);
        break;
    case SL_SYSTEM:
        staves();
        break;
    case SL_STAVE:
        visit();
        break;
    case kFromSystemOn:
        // Covers the rest of the current score part, not the parts after it.
        pages(GetPageIndex(context, c0), GetSystemIndex(context, c0));
        break;
    default:
        break;
    }
}

} // namespace

// Takes out this one record and its strings for any cursor at a stave. Voice counters, stem counts
// and tie flags are not adjusted here.
int RemoveObjectBytes(IScoreHost* host, int cursor, int offset)
{
    ScoreContext* context = host != nullptr ? host->GetContext() : nullptr;
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return 0;
    const std::uint8_t* record = StreamRecordAt(c->m_pStave, offset);
    if (record == nullptr)
        return 0;
    return removeRange(host, cursor, offset, RecordSizeOf(record));
}

int DeleteObjectsInStave(IScoreHost* host, bool marked, const VoiceFilter& filter,
                         bool& wholeRest)
{
    if (host == nullptr)
        return 0;
    return CStaveDeletion(host, marked, filter, wholeRest).Run();
}

int DeleteMarkedInStave(IScoreHost* host, bool& wholeRest)
{
    // The empty filter has no effect, since the voice test is skipped when deleting by marks.
    return DeleteObjectsInStave(host, true, VoiceFilter{}, wholeRest);
}

int RemoveVoices(IScoreHost* host, int level, const std::array<VoiceFilter, kMaxParts>& filters,
                 bool& wholeRest)
{
    ScoreContext* context = host != nullptr ? host->GetContext() : nullptr;
    const int depth = GetCursorLevel(context, kPositionCursor);
    // The cursor must be at least as deep as the scope, since the loops start from its current
    // place. kFromSystemOn is not a cursor depth, so it asks for a selected system instead.
    if (context == nullptr || depth < (level == kFromSystemOn ? SL_SYSTEM : level))
        return 0;
    CursorMark mark{};
    SaveCursor(context, kPositionCursor, mark);
    int removed = 0;
    {
        // The pause ends with this block, before the single refresh below, and the cursor is
        // already back by then.
        const CMidiSyncPause paused;
        forEachStaveOf(context, level, [&] {
            const int part = host->GetStaffEntryPart(kPositionCursor, GetStaveIndex(context, kPositionCursor));
            // A damaged file can name a part beyond the table: such a staff has no filter.
            if (part < 0 || part >= kMaxParts)
                return;
            // Filters go by part, so staves of the same part share one filter wherever they stand
            // in the score.
            removed += DeleteObjectsInStave(host, false, filters[static_cast<std::size_t>(part)], wholeRest);
        });
        RestoreCursor(context, kPositionCursor, mark);
    }
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return removed;
    // The indexes come from the saved mark and so name the place the call started from.
    const int scorePart = mark.m_anIndex[CD_SCOREPART];
    const int page = mark.m_anIndex[CD_PAGE];
    switch (level) {
    case SL_SCORE:
        link->RebuildMidi(context, kPositionCursor, 0);
        break;
    case SL_SCOREPART:
    case kFromSystemOn:
        link->RebuildMidiPage(context, kPositionCursor, scorePart);
        break;
    case SL_PAGE:
        link->RefreshMidiPage(context, kPositionCursor, page, scorePart);
        break;
    case SL_SYSTEM:
        link->RefreshMidiSystem(context, kPositionCursor, mark.m_anIndex[CD_SYSTEM], page,
                                scorePart);
        break;
    default:
        break;
    }
    return removed;
}
