/*
 * Pastes copied staff content into cursor 0's stave and the staves below it, one block to a stave.
 * A block's records are replayed in order: a chord and its stem are held until a head or rest can
 * go in through note entry, and ties and spans until their end parts arrive. Inserts shift the
 * stream, so places needed later are kept as indexes into an offset watch. Grace chords go in
 * during a second pass, when the main chords stand. After each block lyrics, pitches and MIDI are
 * brought up to date; at the end arpeggio halves are joined and the marks cleared.
 */
#include "editops/staff_paste.h"

#include "editops/clef_edits.h"
#include "editops/cross_staff_counts.h"
#include "editops/grace_notes.h"
#include "editops/note_insertion.h"
#include "editops/note_voices.h"
#include "editops/selection_marks.h"
#include "editops/span_markings.h"
#include "editops/stave_remap.h"
#include "editops/stave_symbols.h"
#include "editops/stem_group_records.h"
#include "editops/stream_records.h"
#include "editops/tie_pairs.h"
#include "editops/vertical_scaling.h"
#include "platform/vov_document_block.h"
#include "store/chord_cursor.h"
#include "store/line_symbol_group.h"
#include "store/midi_link.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/pedal_group.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_cursors.h"
#include "store/tagged_cursors.h"
#include "store/text_cursor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Byte 17 of a chord during a paste: it was there before this block or has
// taken pasted content already; it took pasted content.
constexpr std::uint8_t kChordHeld = 0x02;
// Separate from kChordHeld because an old chord can be held without receiving anything;
// finishChords selects the chords with this bit.
constexpr std::uint8_t kChordFilled = 0x01;
// Byte 21 of an arpeggio: inserted by this paste; the upper and the lower
// end of a two-stave arpeggio as the copy wrote it.
constexpr std::uint8_t kArpeggioPasted = 0x01;
// These two bits come with the copied record, and insertArpeggio adds kArpeggioPasted to them: an
// upper end that arrives as 0x40 stands in the stave as 0x41 until relinkArpeggios clears the
// byte.
constexpr std::uint8_t kArpeggioUpperEnd = 0x40;
constexpr std::uint8_t kArpeggioLowerEnd = 0x80;
// Byte 27 of a stem: it belongs to its chord's arpeggio.
constexpr std::uint8_t kStemInArpeggio = 0x80;
// A head's placement bits: drawn in the stave above, in the stave below.
constexpr std::uint8_t kHeadAbove = 0x20;
constexpr std::uint8_t kHeadBelow = 0x10;
// A stem with fewer heads than this in its shape byte is a rest.
constexpr std::uint8_t kFirstHead = 0x10;
// The bottom line's staff position.
constexpr int kBottomLine = 128;
// NoteEntry placement: among the chord's stems by the point.
constexpr std::uint8_t kPlaceByPoint = 0x80;
// A clef code with this bit is a change of clef inside the staff.
constexpr std::uint8_t kPastedClefChange = 0x80;
// The byte of a new tie record that makes it a start ("tieb").
constexpr int kTieStartByte = 0x80;
constexpr int kTieEndByte = 0x08;
// How many starts of each kind a block keeps in hand.
constexpr std::size_t kMaxTuplets = 50;
// A tie or span leaves its list when its end part is matched, so these two limits count starts
// that are still open; starts beyond them are dropped. Tuplets stay listed until finishTuplets.
constexpr std::size_t kMaxTies = 50;
constexpr std::size_t kMaxSpans = 150;

constexpr int kCursor = 0;

// A copy of a record of the block, and its serialised length.
struct SourceRecord {
    // A copy of its own, because scaling and moving change the record in place while the clipboard
    // block is read through a const pointer.
    std::vector<std::uint8_t> bytes;
    // Can exceed the fixed record size: a chord's lyric and a text's style number follow the fixed
    // part, and the cursors' paste calls are given the whole length.
    std::size_t length = 0;
    std::uint8_t* data() { return bytes.data(); }
};

// A tie start is not inserted when it is met, since its end may have been left out of the copy or
// dropped. Both halves go in together in takeTieEnd, and a start whose end does not come leaves
// nothing in the stave.
struct PendingTie {
    int id;         // the source id
    int chordIndex; // tracked offset of the chord it left from
    SPoint from;    // page point of the note it leaves from
    std::vector<std::uint8_t> source;
};

// Matched by id and type together, so a slur and a hairpin that carry the same id in the copy are
// not taken for one another.
struct PendingSpan {
    int id;
    int type;
    std::vector<std::uint8_t> source;
    std::optional<SRect> firstChord; // page box of the first chord after a slur's start
};

// Parts are matched by sourceId but inserted under the new id. The member count also chooses the
// kind of the next record: at 0 it becomes the "tupl" record, afterwards a "tup~" part.
struct PendingTuplet {
    int sourceId = 0;
    int id = 0;
    std::uint8_t ratioByte = 0;
    int members = 0;
    std::vector<int> records; // tracked offsets of its "tupl" and "tup~" records
    int firstChordIndex = -1;
};

// Types that may run past the stave's right edge as long as they begin inside it. Slurs and ties
// are not among them, so place drops such a curve record when its box ends beyond the edge.
bool overhangs(int type)
{
    switch (type) {
    case OT_TRIL: case OT_TRIL_END: case OT_DYNA: case OT_DYNA_END: case OT_ALL8:
    case OT_TEXT: case OT_PEDD: case OT_SFZD: case OT_RITT: case OT_ACCT: case OT_CRES:
        return true;
    default:
        return false;
    }
}

bool isCurveKind(int type)
{
    return type == OT_TIEB || type == OT_TIE_END || type == OT_SLUR || type == OT_SLUR_END;
}

// Decides how far a grace chord's group reaches: pass skips records after the chord while this
// holds, so the next chord or any symbol of another type ends the group.
bool isGraceGroupMember(int type)
{
    return type == OT_ARPG || type == OT_STEM || type == OT_BEAM || type == OT_BEAM_PART ||
           type == OT_TUPL || type == OT_TUPL_PART || type == OT_TIEB || type == OT_TIE_END ||
           type == OT_NOTE;
}

// Meant for the three end types that handle sends to takeSpanEnd; any other value comes out as
// OT_DYNA.
int startTypeOf(int endType)
{
    return endType == OT_TRIL_END ? OT_TRIL : endType == OT_SLUR_END ? OT_SLUR : OT_DYNA;
}

// The inverse of the stave-relative form that records are stored in: a left of 30 on a stave
// starting at 500 becomes 530.
SRect toPage(SRect box, const SRect& stave)
{
    return {static_cast<std::int16_t>(box.left + stave.left),
            static_cast<std::int16_t>(box.top + stave.top),
            static_cast<std::int16_t>(box.right + stave.left),
            static_cast<std::int16_t>(box.bottom + stave.top)};
}

SRect unite(const SRect& a, const SRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// One kind-1 block pasted into cursor 0's stave.
class CStaffBlockPaste
{
public:
    CStaffBlockPaste(ScoreContext* context, IScoreHost& host, const std::uint8_t* block,
                     const ClipboardStaffContent& content, int anchorX,
                     const ClipboardStyles& styles, StaffPasteResult& result)
        : m_pContext(context), m_Host(host), m_Content(content), m_Styles(styles),
          m_Result(result), m_Watch(context->m_aCursors[kCursor].m_ahBlock[CD_STAVE])
    {
        // Held by value, so it stays usable whatever the inserts do to the stave block. The
        // rectangle must exist here; PasteStaffBlock checks the cursor level first.
        m_Stave = *GetStaveRect(context, kCursor);
        // The distance added to the x of the block's records. An anchor at page x 740 on a stave
        // starting at 500 gives 240, and a record at 12 lands at 252.
        m_nDx = anchorX - m_Stave.left;
        const int height = m_Stave.bottom - m_Stave.top;
        // Left at 0 for equal heights, which pass reads as no scaling. A block copied from a stave
        // 32 high into one 40 high gets 1.25.
        if (content.m_nHeight > 0 && content.m_nHeight != height)
            m_dRatio = static_cast<double>(height) / content.m_nHeight;
        const int stave = GetStaveIndex(context, kCursor);
        m_bFirstStave = stave == 0;
        m_bLastStave = stave == GetStaveCount(context, kCursor) - 1;
        for (const ClipboardRecordSpan& span : content.m_aRecords) {
            SourceRecord record;
            record.bytes.assign(block + span.m_nOffset, block + span.m_nOffset + span.m_nLength);
            record.length = span.m_nLength;
            m_aRecords.push_back(std::move(record));
        }
        m_aConsumed.assign(m_aRecords.size(), false);
    }

    int Run();

private:
    // Asks the host at each use and keeps the answer, so a context replaced during an insert or a
    // layout call is not used any further.
    ScoreContext* context() { return m_pContext = m_Host.GetContext(); }
    std::uint8_t* stream() { return GetObjectStream(context(), kCursor); }
    // Takes the -1 of a failed insert and returns null for it, which lets callers pass a result
    // straight on. The pointer is good until the next insert or delete in the stave.
    std::uint8_t* recordAt(int offset)
    {
        return offset < 0 ? nullptr : StreamRecordAt(context()->m_aCursors[kCursor].m_pStave, offset);
    }

    void markExistingChords(bool on);
    void pass(bool graces);
    bool place(std::uint8_t* record, int type);
    void handle(std::size_t index, std::uint8_t* record, int type);
    void finishChord();
    void takeChord(std::size_t index, std::uint8_t* record, bool grace);
    void takeStem(std::uint8_t* record);
    void insertHead(std::uint8_t* note);
    void insertStem(SPoint point, bool note, const std::uint8_t* head);
    void afterStem();
    void insertArpeggio(int stem);
    void takeBeam(std::uint8_t* record, int type);
    void applyBeam();
    void takeTuplet(std::uint8_t* record, int type);
    void takeTieEnd(std::uint8_t* record);
    void takeSpanEnd(std::uint8_t* record, int type);
    void insertSymbol(std::uint8_t* record, int type);
    void pasteGroup(const SourceRecord& source, int type);
    void pasteObject(const SourceRecord& source, int type);
    void finishTuplets();
    void finishChords();

    ScoreContext* m_pContext;
    IScoreHost& m_Host;
    const ClipboardStaffContent& m_Content;
    const ClipboardStyles& m_Styles;
    StaffPasteResult& m_Result;
    CStaveOffsetWatch m_Watch;
    SRect m_Stave{};
    int m_nDx = 0;
    double m_dRatio = 0; // 0: the same height
    bool m_bFirstStave = false;
    bool m_bLastStave = false;
    bool m_bCrossStaff = false;
    std::vector<SourceRecord> m_aRecords;
    // Set for records the first pass has dealt with, dropped ones included; those still false are
    // the grace groups left for the second pass.
    std::vector<bool> m_aConsumed;
    std::size_t m_nCurrent = 0;

    // The chord and stem in hand.
    std::optional<std::vector<std::uint8_t>> m_PendingChord;
    std::string m_sPendingLyric;
    bool m_bPendingGrace = false;
    std::optional<std::vector<std::uint8_t>> m_PendingStem;
    bool m_bStemInserted = false;
    std::optional<std::vector<std::uint8_t>> m_PendingArpeggio;
    // Indexes into m_Watch, not offsets: At gives the present offset after whatever was inserted
    // in between. -1 means that no chord is in hand.
    int m_nChordIndex = -1; // tracked offset of the chord the stem went into
    // Tracked offsets of the chord the last stem went into and of the one
    // before that, kept past their chords' ends: the notes go in from left
    // to right, and each looks for the chord before its point from the
    // earlier one, which lies before the point also when the note joins the
    // last chord.
    int m_nLastChordIndex = -1;
    int m_nEarlierChordIndex = -1;
    int m_nStemIndex = -1;  // tracked offset of the stem inserted last
    // Set once a stem of the chord in hand has beams in the copy; finishChord then leaves the
    // layout to the beam.
    bool m_bStemBeams = false;
    bool m_bLastDropped = false;
    // The tie byte of the last copied head that insertHead accepted; takeTieEnd writes it to the
    // heads at both ends, so it has to belong to the head where the tie ends.
    std::uint8_t m_bLastSourceTies = 0;
    std::optional<std::vector<std::uint8_t>> m_Beam;
    std::optional<std::vector<std::uint8_t>> m_BeamPart;
    std::vector<std::vector<std::uint8_t>> m_aWaitingGroupParts; // tuplet parts before their stem
    std::vector<PendingTie> m_aTies;
    std::vector<PendingSpan> m_aSpans;
    std::vector<PendingTuplet> m_aTuplets;
};

// With the bit on, insertStem treats a chord as occupied and widens its box instead of overwriting
// its attributes.
void CStaffBlockPaste::markExistingChords(bool on)
{
    ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            ChordRecord& chord = ChordView(record);
            chord.m_bKept = on ? static_cast<std::uint8_t>(chord.m_bKept | kChordHeld)
                               : static_cast<std::uint8_t>(chord.m_bKept & ~kChordHeld);
        }
        return true;
    });
}

int CStaffBlockPaste::Run()
{
    markExistingChords(true);
    pass(false);
    // Grace chords are skipped in the first pass without being marked as consumed, so any record
    // still unmarked calls for the second pass.
    const bool graces = std::find(m_aConsumed.begin(), m_aConsumed.end(), false) != m_aConsumed.end();
    // Runs between the passes so that the list is empty when grace groups begin; a grace tuplet
    // cannot then join a tuplet of the main chords that has the same source id.
    finishTuplets();
    if (graces)
        pass(true);
    markExistingChords(false);
    finishChords();
    if (m_bCrossStaff)
        UpdateCrossStaffCounts(context(), kCursor);
    // The block's length as laid out, whether or not its records found a place. It is not
    // negative, so PasteStaffContent can tell it from the -1 of a paste that could not start.
    return static_cast<int>(kStaffContentHead + m_Content.m_nRecordsLength);
}

void CStaffBlockPaste::pass(bool graces)
{
    // A chord, stem or arpeggio left from the first pass must not receive the records of the
    // second.
    m_PendingChord.reset();
    m_PendingStem.reset();
    m_PendingArpeggio.reset();
    m_bLastDropped = false;
    for (std::size_t i = 0; i < m_aRecords.size(); ++i) {
        if (m_aConsumed[i])
            continue;
        std::uint8_t* record = m_aRecords[i].data();
        const int type = GetObjectType(record);
        if (!graces && type == OT_GRCN) {
            // The grace chord waits for the second pass with its group.
            while (i + 1 < m_aRecords.size() && isGraceGroupMember(GetObjectType(m_aRecords[i + 1].data())))
                ++i;
            continue;
        }
        // Marked before the record is placed, so one that falls outside the stave is not tried
        // again in the second pass.
        m_aConsumed[i] = true;
        m_nCurrent = i;
        // Scaling comes before place, so ScaleRecord sees this record in the block's own
        // coordinates, without the anchor's shift.
        if (m_dRatio != 0)
            ScaleRecord(m_Stave.right - m_Stave.left, record,
                        m_PendingChord ? m_PendingChord->data() : nullptr, m_dRatio);
        if (!place(record, type))
            continue;
        handle(i, record, type);
    }
    // A chord is normally finished when the next one arrives; the last has none after it.
    finishChord();
}

// Moves the record by the anchor; false when it is dropped.
bool CStaffBlockPaste::place(std::uint8_t* record, int type)
{
    // A part record is not tested by position: it shares the fate of the last whole record before
    // it, so a group's parts do not go in without that record.
    if (IsPartRecord(record))
        return !m_bLastDropped;
    SRect& box = RecordView<VovObject>(record).m_rcBox;
    box.left = static_cast<std::int16_t>(box.left + m_nDx);
    box.right = static_cast<std::int16_t>(box.right + m_nDx);
    // Curve points are held as x values of their own beside the box, so moving the box alone would
    // leave the curve at its old place.
    if (isCurveKind(type))
        for (CurvePoint& point : CurveView(record).m_aPoints)
            point.x = static_cast<std::int16_t>(point.x + m_nDx);
    const int width = m_Stave.right - m_Stave.left;
    // On a stave 600 wide a trill line from 590 to 640 stays, a clef over the same range is
    // dropped, and anything that begins beyond 600 goes whatever its type.
    m_bLastDropped = box.left > width || (box.right > width && !overhangs(type));
    return !m_bLastDropped;
}

void CStaffBlockPaste::handle(std::size_t index, std::uint8_t* record, int type)
{
    switch (type) {
    case OT_VRTE:
        takeChord(index, record, false);
        break;
    case OT_GRCN:
        takeChord(index, record, true);
        break;
    case OT_STEM:
        takeStem(record);
        break;
    case OT_NOTE:
        insertHead(record);
        break;
    case OT_ARPG:
        // Held until the chord's next stem is in, because insertArpeggio needs that stem's offset.
        if (m_PendingChord)
            m_PendingArpeggio.emplace(record, record + RecordSizeOf(record));
        break;
    case OT_BEAM:
    case OT_BEAM_PART:
        takeBeam(record, type);
        break;
    case OT_TUPL:
    case OT_TUPL_PART:
        takeTuplet(record, type);
        break;
    case OT_TIEB:
        // The anchor is read from the cursor, which stands on the head just inserted, so it has to
        // be taken now and not when the tie's end arrives. Without an inserted stem there is no
        // such head and the tie is left out.
        if (m_aTies.size() < kMaxTies && m_bStemInserted)
            m_aTies.push_back({CurveView(record).m_wId, m_Watch.Add(m_Watch.At(m_nChordIndex)),
                               GetTieAnchor(context(), kCursor),
                               {record, record + RecordSizeOf(record)}});
        break;
    case OT_TIE_END:
        takeTieEnd(record);
        break;
    case OT_TRIL:
    case OT_SLUR:
    case OT_DYNA:
        if (m_aSpans.size() < kMaxSpans)
            m_aSpans.push_back({LineView(record).m_wId, type, {record, record + RecordSizeOf(record)},
                                std::nullopt});
        break;
    case OT_TRIL_END:
    case OT_SLUR_END:
    case OT_DYNA_END:
        takeSpanEnd(record, type);
        break;
    case OT_CLEF:
    case OT_DYNS:
    case OT_TEMP:
        insertSymbol(record, type);
        break;
    case OT_ALL8:
    case OT_PEDD:
    case OT_SFZD:
    case OT_RITT:
    case OT_ACCT:
    case OT_CRES:
        pasteGroup(m_aRecords[index], type);
        // Takes the stored record with its tail, already scaled and moved in place.
        break;
    case OT_TEXT:
    case OT_GUCH:
    case OT_PEDL:
    case OT_FING:
    case OT_TEMK:
    case OT_BOWG:
    case OT_BRTH:
        pasteObject(m_aRecords[index], type);
        break;
    default:
        break; // staff records, repeats and parts go nowhere
    }
}

// The chord laid out again once its stems are in, unless a beam will.
void CStaffBlockPaste::finishChord()
{
    if (m_nChordIndex >= 0 && !m_bStemBeams) {
        const int chord = m_Watch.At(m_nChordIndex);
        const std::uint8_t* record = recordAt(chord);
        // The tag is tested again because other inserts have happened since the offset was noted;
        // layout is asked for only where a chord still stands.
        if (record != nullptr && (HasTag(record, "vrte") || HasTag(record, "grcn")))
            m_Host.LayoutNoteColumn(chord, 1, kCursor, 0);
    }
    m_nChordIndex = -1;
    m_bStemBeams = false;
    m_bStemInserted = false;
}

void CStaffBlockPaste::takeChord(std::size_t index, std::uint8_t* record, bool grace)
{
    // The chord before is complete now, and its layout has to be asked for before the pending
    // state is overwritten.
    finishChord();
    m_PendingChord.emplace(record, record + RecordSizeOf(record));
    // The field belongs to the copied score, and CopyRecordAttributes would carry it into the new
    // chord. The text goes in separately through CChordCursor::SetLyric.
    ChordView(m_PendingChord->data()).m_nLyric = 0;
    m_sPendingLyric.clear();
    // The lyric follows the fixed record: with a record size of 40 and a length of 46, the text
    // begins at byte 40.
    if (!grace && m_aRecords[index].length > RecordSizeOf(record))
        m_sPendingLyric = reinterpret_cast<const char*>(record + RecordSizeOf(record));
    m_bPendingGrace = grace;
    m_PendingStem.reset();
    m_PendingArpeggio.reset();
    const SRect box = toPage(RecordView<VovObject>(record).m_rcBox, m_Stave);
    // The first chord to arrive after a slur's start becomes its left end; a slur that already has
    // one keeps it. The box was moved by place, so it is the chord's position in the target stave.
    for (PendingSpan& span : m_aSpans)
        if (span.type == OT_SLUR && !span.firstChord)
            span.firstChord = box;
}

void CStaffBlockPaste::takeStem(std::uint8_t* record)
{
    StemRecord& stem = StemView(record);
    // The bit stays set only while an arpeggio is waiting to go in, so a stem whose arpeggio was
    // not copied or was dropped does not claim to belong to one.
    if (!m_PendingArpeggio)
        stem.m_bArpeggio &= static_cast<std::uint8_t>(~kStemInArpeggio);
    m_PendingStem.emplace(record, record + RecordSizeOf(record));
    m_bStemInserted = false;
    // The upper half of the shape byte counts heads, so values below 0x10 are rests. A stem with
    // heads waits for the first of them, since the head's position gives the height at which it is
    // inserted.
    if (stem.m_bShape < kFirstHead) {
        // A rest goes in at once, at its anchor.
        const SRect& box = stem.m_Header.m_rcBox;
        insertStem({static_cast<std::int16_t>(GetObjectX(record) + m_Stave.left),
                    static_cast<std::int16_t>((box.top + box.bottom) / 2 + m_Stave.top)},
                   false, nullptr);
        if ((stem.m_bValue & 0x0F) == 1 || (stem.m_bValue & 0x80) != 0)
            m_Result.m_bRests = true;
    }
}

void CStaffBlockPaste::insertHead(std::uint8_t* note)
{
    NoteRecord& head = NoteView(note);
    if (!m_PendingStem)
        return;
    // A head drawn in the stave above or below has nowhere to go on the system's first or last
    // stave, so it is left out before it can affect the tie byte or the cross-staff flag.
    if (((head.m_bPlacement & kHeadAbove) != 0 && m_bFirstStave) ||
        ((head.m_bPlacement & kHeadBelow) != 0 && m_bLastStave))
        return;
    if ((head.m_bPlacement & (kHeadAbove | kHeadBelow)) != 0)
        m_bCrossStaff = true;
    m_bLastSourceTies = head.m_bTies;
    const SRect& box = StemView(m_PendingStem->data()).m_Header.m_rcBox;
    const int height = m_Stave.bottom - m_Stave.top;
    // The height comes from the staff position, not from the head's box: a position is an eighth
    // of the stave's height, counted up from 128 at the bottom line. On a stave 32 high, position
    // 132 gives (32 * 4) >> 3 = 16 above the bottom, the middle line. The x is the middle of the
    // stem's box.
    const SPoint point{static_cast<std::int16_t>(((box.left + box.right + 1) >> 1) + m_Stave.left),
                       static_cast<std::int16_t>(m_Stave.bottom -
                                                 ((height * (head.m_bPosition - kBottomLine)) >> 3))};
    // The first head brings its stem with it; the heads after it are added to the chord that now
    // stands there.
    if (!m_bStemInserted) {
        insertStem(point, true, note);
        return;
    }
    if (AddNoteToChordAt(context(), point, 0) < 0)
        return;
    const int stem = m_Watch.At(m_nStemIndex);
    // Looks for the new head among the records that follow the stem and stops at the first one of
    // another kind, so a head of the next stem is not taken.
    ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, stem, [&](int at, std::uint8_t* r) {
        if (at != stem && !HasTag(r, "not~") && !HasTag(r, "tieb") && !HasTag(r, "tie-") &&
            !HasTag(r, "beam") && !HasTag(r, "bea~") && !HasTag(r, "tupl") && !HasTag(r, "tup~"))
            return false;
        // The head is recognised by its staff position because its place among the stem's other
        // heads is not known here. The cursor is then put on it, which is where a tie record that
        // follows reads its anchor.
        if (HasTag(r, "not~") && NoteView(r).m_bPosition == head.m_bPosition) {
            CopyRecordAttributes(OT_NOTE, r, note);
            SetChordStemNote(context(), kCursor, m_Watch.At(m_nChordIndex), stem, at);
            return false;
        }
        return true;
    });
}

// The pending stem inserted at the point, with its first head (or as a rest).
void CStaffBlockPaste::insertStem(SPoint point, bool note, const std::uint8_t* head)
{
    const StemRecord& source = StemView(m_PendingStem->data());
    int chord = -1;
    // Without a pending chord neither branch runs and chord stays -1, so stems that come before a
    // chord are left out.
    if (m_bPendingGrace) {
        GraceStem stem;
        stem.m_bValue = source.m_bValue;
        stem.m_bDots = source.m_bDots;
        stem.m_bFlags = static_cast<std::uint8_t>(source.m_bShape & 0x0F);
        stem.m_bBeams = source.m_bBeams;
        chord = InsertGraceNoteAt(context(), point, stem, note);
    } else if (m_PendingChord) {
        NoteEntry entry;
        entry.m_bValue = source.m_bValue;
        entry.m_bDots = source.m_bDots;
        entry.m_bFlags = static_cast<std::uint8_t>(source.m_bShape & 0x0F);
        entry.m_bNote = note;
        entry.m_bBeams = source.m_bBeams;
        entry.m_bPlacement = kPlaceByPoint;
        entry.m_nChordBefore = m_nEarlierChordIndex >= 0 ? m_Watch.At(m_nEarlierChordIndex) : -1;
        chord = InsertNoteAt(context(), point, entry);
    }
    if (chord < 0)
        return;
    // Note entry leaves the cursor on the stem it made. This is the one place where the new stem's
    // offset is learnt, so it is read before anything else moves the cursor.
    int stem = GetCurrentStem(context(), kCursor);
    std::uint8_t* chordRecord = recordAt(chord);
    if (chordRecord == nullptr || stem <= 0)
        return;
    // Two stems of one copied chord can end up in different chords of the target. The one being
    // left has to be laid out first, and finishChord also clears m_bStemInserted, so that flag is
    // set after it.
    if (m_nChordIndex >= 0 && m_Watch.At(m_nChordIndex) != chord)
        finishChord();
    m_bStemInserted = true;
    m_nChordIndex = m_Watch.Add(chord);
    // The pair moves on only when the stem went into another chord. After chords A and B the
    // earlier one is A, and a second stem in B leaves it at A, still left of the point.
    if (m_nLastChordIndex < 0 || m_Watch.At(m_nLastChordIndex) != chord) {
        m_nEarlierChordIndex = m_nLastChordIndex;
        m_nLastChordIndex = m_nChordIndex;
    }
    m_nStemIndex = m_Watch.Add(stem);
    ChordRecord& target = ChordView(chordRecord);
    // A chord that was there before, or that took a stem of this paste, keeps its attributes and
    // has its box widened to cover the new stem. A fresh chord takes the copied attributes and,
    // when the option is on, the lyric.
    if ((target.m_bKept & kChordHeld) != 0) {
        SRect& box = target.m_Header.m_rcBox;
        box = unite(box, source.m_Header.m_rcBox);
    } else {
        CopyRecordAttributes(GetObjectType(chordRecord), chordRecord, m_PendingChord->data());
        if ((g_VovDocBlock.OptionWord1() & kDocOpt1PasteLyrics) != 0 && !m_sPendingLyric.empty()) {
            CChordCursor cursor(&m_Host, kCursor, chord);
            cursor.SetLyric(m_sPendingLyric.c_str());
        }
    }
    // Setting the lyric may have changed the stream, so the record is looked up again by its
    // tracked offset.
    chordRecord = recordAt(m_Watch.At(m_nChordIndex));
    // The held bit makes the next stem that lands here widen the chord instead of copying
    // attributes over it again; the filled bit is for finishChords.
    ChordView(chordRecord).m_bKept |= kChordHeld | kChordFilled;
    stem = m_Watch.At(m_nStemIndex);
    std::uint8_t* stemRecord = recordAt(stem);
    CopyRecordAttributes(OT_STEM, stemRecord, m_PendingStem->data());
    // CopyRecordAttributes keeps the voice note entry gave the stem, so the copied voice is set in
    // a step of its own, with the stave header at hand.
    ChangeNoteVoice(GetStaveHeader(context(), kCursor), &StemView(stemRecord), source.m_bVoice & 0x3F);
    // The mark tells the re-pitching which stems are new. It stays until PasteStaffContent clears
    // the stave's marks.
    RecordHeaderOf(stemRecord).m_bFlags |= kObjSelected;
    if (head != nullptr)
        ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, stem, [&](int at, std::uint8_t* r) {
            // The stem was made with a single head, so the first head after it is the one to
            // dress; beam and tuplet records in between are stepped over.
            if (HasTag(r, "not~")) {
                CopyRecordAttributes(OT_NOTE, r, head);
                SetChordStemNote(context(), kCursor, m_Watch.At(m_nChordIndex), stem, at);
                return false;
            }
            return at == stem || HasTag(r, "beam") || HasTag(r, "bea~") || HasTag(r, "tupl") ||
                   HasTag(r, "tup~");
        });
    // The arpeggio goes in with the first stem that reaches the chord and is then forgotten, so a
    // chord with two stems gets one.
    if (m_PendingArpeggio) {
        insertArpeggio(m_Watch.At(m_nStemIndex));
        m_PendingArpeggio.reset();
    }
    m_bStemBeams = m_bStemBeams || source.m_bBeams != 0;
    afterStem();
}

void CStaffBlockPaste::insertArpeggio(int stem)
{
    // Inserted at the stem's offset, which moves the stem behind it; callers that need the stem
    // afterwards must ask m_Watch again.
    if (GoToObject(context(), kCursor, stem) == 0)
        return;
    std::uint8_t* record = NewObject(context(), kCursor, sizeof(ArpeggioRecord), OT_ARPG);
    if (record == nullptr)
        return;
    // The whole record is taken over, with the id and stave numbers of the copy. They are wrong
    // for this score until relinkArpeggios has run, which finds the record by the pasted bit.
    std::memcpy(record, m_PendingArpeggio->data(), sizeof(ArpeggioRecord));
    RecordHeaderOf(record).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
    ArpeggioView(record).m_bClipboard |= kArpeggioPasted;
}

// What waits for an inserted stem: a beam's attributes, tuplet parts.
void CStaffBlockPaste::afterStem()
{
    if (StemView(m_PendingStem->data()).m_bBeams != 0)
        applyBeam();
    std::vector<std::vector<std::uint8_t>> waiting;
    // Swapped out first because takeTuplet may add to the same list, which would upset a loop
    // running over it.
    waiting.swap(m_aWaitingGroupParts);
    for (std::vector<std::uint8_t>& part : waiting)
        takeTuplet(part.data(), GetObjectType(part.data()));
}

// Note entry builds the beam records themselves; what is held here lends them the copied
// attributes. A beam can come before or after its stem has been inserted: in the first case
// afterStem applies it, in the second it is applied at once.
void CStaffBlockPaste::takeBeam(std::uint8_t* record, int type)
{
    (type == OT_BEAM ? m_Beam : m_BeamPart).emplace(record, record + RecordSizeOf(record));
    if (m_bStemInserted && StemView(m_PendingStem->data()).m_bBeams != 0)
        applyBeam();
}

void CStaffBlockPaste::applyBeam()
{
    if (!m_Beam && !m_BeamPart)
        return;
    const int stem = m_Watch.At(m_nStemIndex);
    ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, stem, [&](int at, std::uint8_t* r) {
        if (at == stem || HasTag(r, "not~") || HasTag(r, "stem"))
            return true;
        if (HasTag(r, "beam") && m_Beam)
            CopyRecordAttributes(OT_BEAM, r, m_Beam->data());
        return false;
    });
    // Both go even when no beam record was found, so they cannot be applied to a later stem.
    m_Beam.reset();
    m_BeamPart.reset();
}

void CStaffBlockPaste::takeTuplet(std::uint8_t* record, int type)
{
    // A tuplet record has to be attached to a stem that exists, so it waits here until afterStem
    // passes it in again.
    if (!m_bStemInserted) {
        m_aWaitingGroupParts.emplace_back(record, record + RecordSizeOf(record));
        return;
    }
    const int sourceId = type == OT_TUPL ? TupletView(record).m_nId : TupletPartView(record).m_nId;
    auto tuplet = std::find_if(m_aTuplets.begin(), m_aTuplets.end(),
                               [&](const PendingTuplet& t) { return t.sourceId == sourceId; });
    if (type == OT_TUPL) {
        PendingTuplet fresh;
        fresh.sourceId = sourceId;
        // The one allocator of ids, so that no other group of any score
        // shares the new tuplet's.
        fresh.id = NewObjectId();
        fresh.ratioByte = TupletView(record).m_bMembers;
        // With the list full the newest entry gives up its place, so its later parts find no
        // tuplet and are left out.
        if (m_aTuplets.size() >= kMaxTuplets)
            m_aTuplets.back() = std::move(fresh);
        else
            m_aTuplets.push_back(std::move(fresh));
        tuplet = m_aTuplets.end() - 1;
    }
    if (tuplet == m_aTuplets.end())
        return;
    StemGroupFields fields;
    fields.m_nId = tuplet->id;
    // The first record that really goes in becomes the start, whatever its type in the copy, so a
    // start that could not be inserted does not leave the tuplet without one. For a triplet the
    // three inserts are a start with the ratio byte, then parts numbered 1 and 2.
    const bool first = tuplet->members == 0;
    if (first)
        fields.m_bA = tuplet->ratioByte;
    else
        fields.m_bB = static_cast<std::uint8_t>(tuplet->members);
    const int at = InsertStemGroupObject(context(), kCursor, m_Watch.At(m_nStemIndex),
                                         first ? OT_TUPL : OT_TUPL_PART, fields);
    if (at < 0)
        return;
    CopyRecordAttributes(first ? OT_TUPL : OT_TUPL_PART, recordAt(at), record);
    if (first)
        tuplet->firstChordIndex = m_Watch.Add(m_Watch.At(m_nChordIndex));
    // Kept for finishTuplets, because the final number of members is not known while stems can
    // still be dropped.
    tuplet->records.push_back(m_Watch.Add(at));
    ++tuplet->members;
}

void CStaffBlockPaste::finishTuplets()
{
    for (PendingTuplet& tuplet : m_aTuplets) {
        // The count written is that of the members pasted: when one stem of three fell outside the
        // stave, the two records left say 2.
        for (const int index : tuplet.records) {
            std::uint8_t* record = recordAt(m_Watch.At(index));
            if (record == nullptr)
                continue;
            if (HasTag(record, "tupl"))
                TupletView(record).m_bMembers = static_cast<std::uint8_t>(tuplet.members);
            else if (HasTag(record, "tup~"))
                TupletPartView(record).m_bMembers = static_cast<std::uint8_t>(tuplet.members);
        }
        if (tuplet.firstChordIndex >= 0)
            if (std::uint8_t* first = recordAt(m_Watch.At(tuplet.firstChordIndex));
                first != nullptr && HasTag(first, "vrte"))
                ChordView(first).m_bKept |= kChordFilled;
    }
    m_aTuplets.clear();
}

void CStaffBlockPaste::takeTieEnd(std::uint8_t* record)
{
    const int id = CurveView(record).m_wId;
    const auto start = std::find_if(m_aTies.begin(), m_aTies.end(),
                                    [&](const PendingTie& tie) { return tie.id == id; });
    if (start == m_aTies.end() || !m_bStemInserted)
        return;
    const PendingTie tie = *start;
    m_aTies.erase(start);
    // When both ends landed in the same chord there is nothing to join, and the tie is dropped
    // after leaving the list.
    if (m_Watch.At(tie.chordIndex) == m_Watch.At(m_nChordIndex))
        return;
    // Read before the start half goes in, while the cursor still stands on the head where the tie
    // ends.
    const SPoint to = GetTieAnchor(context(), kCursor);
    // The mended id: one no tie of the stave carries, so that removing one
    // tie never takes another with it.
    const int newId = FreeTieId(tie.from.x + tie.from.y, TieIdsOfStave(context()));
    const int begin = InsertTieAfterNoteAt(context(), tie.from, sizeof(CurveRecord), OT_TIEB);
    if (begin < 0)
        return;
    // The end half is inserted next and can shift the start half, so the start is tracked from
    // here.
    const int beginIndex = m_Watch.Add(begin);
    const int end = InsertTieAfterNoteAt(context(), to, sizeof(CurveRecord), OT_TIE_END);
    if (end < 0)
        return;
    std::uint8_t* startRecord = recordAt(m_Watch.At(beginIndex));
    // The id is written first because CopyRecordAttributes keeps the id, box and points of the new
    // record and takes the rest from the copy.
    CurveView(startRecord).m_wId = static_cast<std::uint16_t>(newId);
    CopyRecordAttributes(OT_TIEB, startRecord, tie.source.data());
    std::uint8_t* endRecord = recordAt(end);
    CurveView(endRecord).m_wId = static_cast<std::uint16_t>(newId);
    CopyRecordAttributes(OT_TIE_END, endRecord, record);
    const CurveRecord& laid = CurveView(recordAt(end));
    m_Host.LayoutTie(m_Watch.At(beginIndex), end, tie.from, to,
                     laid.m_aPoints[3].y == laid.m_Header.m_rcBox.top);
    // The heads carry the tie marks.
    const auto noteBefore = [&](int offset) -> std::uint8_t* {
        // Finds the last head that stands before the offset, which is the head that the tie record
        // was inserted after.
        std::uint8_t* found = nullptr;
        ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, 0, [&](int at, std::uint8_t* r) {
            if (at >= offset)
                return false;
            if (HasTag(r, "not~"))
                found = r;
            return true;
        });
        return found;
    };
    if (std::uint8_t* note = noteBefore(end))
        NoteView(note).m_bTies |= m_bLastSourceTies;
    // The low half of the byte goes to the upper half on the starting head: 0x02 from the copy
    // adds 0x02 to the ending head and 0x20 to the starting one.
    if (std::uint8_t* note = noteBefore(m_Watch.At(beginIndex)))
        NoteView(note).m_bTies |= static_cast<std::uint8_t>((m_bLastSourceTies & 0x0F) << 4);
}

// Marks the chords whose boxes meet the page rectangle; their offsets.
std::vector<int> markChordsUnder(ScoreContext* context, const SRect& page)
{
    std::vector<int> marked;
    const SRect stave = *GetStaveRect(context, kCursor);
    ForEachStreamRecord(context->m_aCursors[kCursor].m_pStave, 0, [&](int at, std::uint8_t* r) {
        if (HasTag(r, "vrte")) {
            const SRect box = toPage(RecordView<VovObject>(r).m_rcBox, stave);
            // Compares the horizontal extent alone, since a slur's chords may lie at any height. A
            // chord that was already marked is not listed, so clearing the list afterwards leaves
            // its mark in place.
            if (box.left <= page.right && box.right >= page.left &&
                (RecordHeaderOf(r).m_bFlags & kObjSelected) == 0) {
                RecordHeaderOf(r).m_bFlags |= kObjSelected;
                marked.push_back(at);
            }
        }
        return true;
    });
    return marked;
}

void CStaffBlockPaste::takeSpanEnd(std::uint8_t* record, int type)
{
    const int id = LineView(record).m_wId;
    const int startType = startTypeOf(type);
    const auto start = std::find_if(m_aSpans.begin(), m_aSpans.end(), [&](const PendingSpan& span) {
        return span.id == id && span.type == startType;
    });
    if (start == m_aSpans.end())
        return;
    const PendingSpan span = *start;
    m_aSpans.erase(start);
    SRect rect = toPage(RecordView<VovObject>(record).m_rcBox, m_Stave);
    rect.left = std::max(rect.left, m_Stave.left);
    // The part that hangs over the stave is cut off; a span left without any width is given up
    // further down.
    rect.right = std::min(rect.right, m_Stave.right);
    int side = 1;
    std::vector<int> marked;
    if (startType == OT_SLUR) {
        const std::uint8_t* last = m_nChordIndex >= 0 ? recordAt(m_Watch.At(m_nChordIndex)) : nullptr;
        // A slur needs a chord in hand for its right end and a recorded first chord for its left.
        if (last == nullptr || !span.firstChord)
            return;
        const SRect current = toPage(RecordView<VovObject>(last).m_rcBox, m_Stave);
        rect = unite(current, *span.firstChord);
        // The side follows the copy: when the top of the slur's end part is higher than the top of
        // the chord it ends on, the slur is above (-1), otherwise below (1).
        side = RecordView<VovObject>(record).m_rcBox.top + m_Stave.top < current.top ? -1 : 1;
        // AddMarking fits a slur to marked chords and refuses it with fewer than two, so the
        // chords under it are marked for that call. They are tracked because it inserts two
        // records.
        for (const int at : markChordsUnder(context(), rect))
            marked.push_back(m_Watch.Add(at));
    }
    if (rect.left >= rect.right)
        return;
    const int pair = AddMarking(context(), rect, startType, LineView(record).m_bValue, true, false,
                                side < 0);
    // Only the chords marked for the slur lose their marks: the pasted
    // stems keep theirs for the re-pitching that follows.
    for (const int index : marked)
        if (std::uint8_t* underSlur = recordAt(m_Watch.At(index)))
            RecordHeaderOf(underSlur).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
    if (pair < 0)
        return;
    const int begin = pair & 0xFFFF;
    const int end = (pair >> 16) & 0xFFFF;
    CopyRecordAttributes(startType, recordAt(begin), span.source.data());
    CopyRecordAttributes(type, recordAt(end), record);
    if (startType == OT_SLUR) {
        if (const auto& layout = InstalledStaffPasteHooks().m_LayoutSlur)
            layout(context(), begin, end, side);
    }
}

void CStaffBlockPaste::insertSymbol(std::uint8_t* record, int type)
{
    const SRect& box = RecordView<VovObject>(record).m_rcBox;
    const SPoint point{static_cast<std::int16_t>(box.left + m_Stave.left),
                       static_cast<std::int16_t>(box.top + m_Stave.top)};
    int at = -1;
    if (type == OT_CLEF) {
        // A start clef belongs to the head of the stave it was copied from and is not pasted; only
        // changes of clef are.
        if ((ClefView(record).m_bClef & kPastedClefChange) == 0)
            return;
        at = InsertClefAt(context(), point, ClefView(record).m_bClef);
    } else if (type == OT_DYNS) {
        at = InsertDynamicsAt(context(), point, DynamicView(record).m_bMark);
    } else {
        at = InsertTempoAt(context(), point, TempoWordView(record).m_bWord);
    }
    std::uint8_t* inserted = recordAt(at);
    // A symbol the insert refused, or an offset that holds a record of another type, must not have
    // the copied attributes written over it.
    if (inserted == nullptr || GetObjectType(inserted) != type)
        return;
    CopyRecordAttributes(type, inserted, record);
    if (type == OT_CLEF)
        RecordHeaderOf(inserted).m_bFlags |= kObjSelected;
}

void CStaffBlockPaste::pasteGroup(const SourceRecord& source, int type)
{
    std::unique_ptr<CSymbolGroup> group;
    if (type == OT_PEDD)
        group = std::make_unique<CPedalGroup>(&m_Host, kCursor);
    else if (type == OT_ALL8)
        group = std::make_unique<COttavaGroup>(&m_Host, kCursor);
    else
        group = std::make_unique<CLineSymbolGroup>(&m_Host, kCursor);
    group->Paste(source.bytes.data(), source.length);
}

void CStaffBlockPaste::pasteObject(const SourceRecord& source, int type)
{
    std::unique_ptr<CObjCursor> cursor;
    switch (type) {
    case OT_TEXT: cursor = std::make_unique<CTextCursor>(&m_Host, kCursor, -1); break;
    case OT_GUCH: cursor = std::make_unique<CChordDiagramCursor>(&m_Host, kCursor, -1); break;
    case OT_TEMK: cursor = std::make_unique<CTempoMarkCursor>(&m_Host, kCursor, -1); break;
    case OT_PEDL: cursor = std::make_unique<CPedalMarkCursor>(&m_Host, kCursor, -1); break;
    case OT_FING: cursor = std::make_unique<CFingeringCursor>(&m_Host, kCursor, -1); break;
    case OT_BOWG: cursor = std::make_unique<CBowingCursor>(&m_Host, kCursor, -1); break;
    default: cursor = std::make_unique<CBreathCursor>(&m_Host, kCursor, -1); break;
    }
    int at = -1;
    // A failed paste leaves no offset to work on, so the text style step is not reached.
    if (cursor->PasteSerialized(source.bytes.data(), source.length, &at) < 0 || at < 0)
        return;
    if (type == OT_TEXT) {
        std::int16_t style = 0;
        // The style number stands right after the fixed TextRecord in the serialised form. It
        // counts in the copy's styles, so it is passed through m_Styles before being set.
        std::memcpy(&style, source.bytes.data() + sizeof(TextRecord), sizeof style);
        CTextCursor text(&m_Host, kCursor, at);
        text.SetTextAttr(m_Styles.Map(style));
    }
}

// The chords that took content end marked; the others lose the paste's bits.
void CStaffBlockPaste::finishChords()
{
    ForEachStreamRecord(context()->m_aCursors[kCursor].m_pStave, 0, [&](int, std::uint8_t* record) {
        if (HasTag(record, "vrte") || HasTag(record, "grcn")) {
            ChordRecord& chord = ChordView(record);
            if ((chord.m_bKept & kChordFilled) != 0)
                chord.m_Header.m_bFlags |= kObjSelected;
            chord.m_bKept &= static_cast<std::uint8_t>(~(kChordFilled | kChordHeld));
        }
        return true;
    });
}

// The block's clef against the stave's first clef (1 without one).
int firstClefOfStave(ScoreContext* context)
{
    int clef = 1;
    ForEachStreamRecord(context->m_aCursors[kCursor].m_pStave, 0, [&](int, std::uint8_t* record) {
        if (!HasTag(record, "clef"))
            return true;
        clef = ClefView(record).m_bClef & 0x7F;
        return false;
    });
    return clef;
}

// Clef codes that place notes by pitch: treble to bass ottava bassa.
bool isPitchedClef(int clef)
{
    return clef >= 1 && clef <= 9;
}

void refreshFromCursor(ScoreContext* context)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, kCursor, GetStaveIndex(context, kCursor),
                              GetSystemIndex(context, kCursor), GetPageIndex(context, kCursor),
                              GetScorePartIndex(context, kCursor));
}

// Two-stave arpeggios pasted as halves find each other again; every other
// pasted arpeggio becomes one of its own stave.
void relinkArpeggios(ScoreContext* context, int firstStave)
{
    const int staves = GetStaveCount(context, kCursor);
    for (int stave = firstStave; stave < staves; ++stave) {
        if (SelectStave(context, kCursor, stave) == 0)
            break;
        ForEachStreamRecord(context->m_aCursors[kCursor].m_pStave, 0, [&](int, std::uint8_t* record) {
            if (!HasTag(record, "arpg"))
                return true;
            ArpeggioRecord& arpeggio = ArpeggioView(record);
            // Arpeggios that were in the score before, and pasted ones already joined, lack this
            // bit and keep their ids and staves.
            if ((arpeggio.m_bClipboard & kArpeggioPasted) == 0)
                return true;
            const bool spans = arpeggio.m_bFirstStave != arpeggio.m_bLastStave;
            // An upper half found on stave 2 becomes an arpeggio from 2 to 3 under a new id, and
            // its partner is sought on stave 3.
            if (spans && (arpeggio.m_bClipboard & kArpeggioUpperEnd) != 0) {
                const int id = NewObjectId();
                arpeggio.m_wId = static_cast<std::uint16_t>(id);
                arpeggio.m_bFirstStave = static_cast<std::uint8_t>(stave);
                arpeggio.m_bLastStave = static_cast<std::uint8_t>(stave + 1);
                bool found = false;
                // The neighbour is opened through the work cursor so that cursor 0 stays on the
                // stave whose records are being walked.
                if (stave + 1 < staves && CopyCursorPath(context, kCursor, kWorkCursor) == 1 &&
                    SelectStave(context, kWorkCursor, stave + 1) != 0)
                    ForEachStreamRecord(context->m_aCursors[kWorkCursor].m_pStave, 0,
                                        [&](int, std::uint8_t* other) {
                                            ArpeggioRecord& lower = ArpeggioView(other);
                                            if (!HasTag(other, "arpg") ||
                                                (lower.m_bClipboard & kArpeggioPasted) == 0 ||
                                                (lower.m_bClipboard & kArpeggioLowerEnd) == 0)
                                                return true;
                                            lower.m_wId = static_cast<std::uint16_t>(id);
                                            lower.m_bFirstStave = static_cast<std::uint8_t>(stave);
                                            lower.m_bLastStave = static_cast<std::uint8_t>(stave + 1);
                                            // Cleared at once, so the next upper half does not
                                            // take the same partner and the outer loop passes over
                                            // it on reaching its stave. Several pairs are thus
                                            // joined in stream order.
                                            lower.m_bClipboard = 0;
                                            found = true;
                                            return false;
                                        });
                // Without a partner the upper half shrinks to its own stave.
                if (!found)
                    arpeggio.m_bLastStave = static_cast<std::uint8_t>(stave);
            } else if (!spans || (arpeggio.m_bClipboard & (kArpeggioUpperEnd | kArpeggioLowerEnd)) != 0) {
                // Reached by arpeggios of a single stave and by lower halves that no upper half
                // claimed.
                arpeggio.m_wId = static_cast<std::uint16_t>(NewObjectId());
                arpeggio.m_bFirstStave = static_cast<std::uint8_t>(stave);
                arpeggio.m_bLastStave = static_cast<std::uint8_t>(stave);
            }
            arpeggio.m_bClipboard = 0;
            return true;
        });
    }
}

} // namespace

platform::CServiceSlot<const StaffPasteHooks*>& StaffPasteHooksSlot()
{
    // An empty set stands in until hooks are installed, so the getter can dereference at once;
    // callers test each hook before calling it.
    static const StaffPasteHooks none;
    static platform::CServiceSlot<const StaffPasteHooks*> slot(&none);
    return slot;
}

const StaffPasteHooks& InstalledStaffPasteHooks()
{
    return *StaffPasteHooksSlot().Get();
}

// Overwrites the new record with the copied one, then puts back the fields that bind it to its
// surroundings: ids, counts, voices, tie marks. For types other than curves the box is that of the
// copy, which place has already moved.
void CopyRecordAttributes(int type, std::uint8_t* fresh, const std::uint8_t* source)
{
    // Records of different size do not share a layout, so nothing is copied and the new record
    // stays as it was inserted. A null on either side ends the same way.
    if (fresh == nullptr || source == nullptr || RecordSizeOf(fresh) != RecordSizeOf(source))
        return;
    const std::uint8_t size = RecordSizeOf(fresh);
    const std::uint8_t mark = RecordHeaderOf(fresh).m_bFlags & kObjSelected;
    std::vector<std::uint8_t> kept(fresh, fresh + size);
    std::memcpy(fresh, source, size);
    const std::uint8_t* was = kept.data();
    switch (type) {
    case OT_BEAM:
        BeamView(fresh).m_nId = BeamView(was).m_nId;
        BeamView(fresh).m_bStems = BeamView(was).m_bStems;
        break;
    case OT_BEAM_PART:
        BeamPartView(fresh).m_nId = BeamPartView(was).m_nId;
        BeamPartView(fresh).m_bStems = BeamPartView(was).m_bStems;
        BeamPartView(fresh).m_bPart = BeamPartView(was).m_bPart;
        break;
    case OT_VRTE:
    case OT_GRCN:
        ChordView(fresh).m_bStems = ChordView(was).m_bStems;
        ChordView(fresh).m_nTime = ChordView(was).m_nTime;
        break;
    case OT_NOTE:
        // Tie marks are left to takeTieEnd, so a head whose tie was not pasted does not show the
        // copy's.
        NoteView(fresh).m_bTies = NoteView(was).m_bTies;
        break;
    case OT_STEM:
        StemView(fresh).m_bVoice = StemView(was).m_bVoice;
        StemView(fresh).m_bBeams = StemView(was).m_bBeams;
        // The upper half, the number of heads, belongs to the stem as it stands, while the lower
        // half comes from the copy: 0x21 with a copied 0x34 gives 0x24.
        StemView(fresh).m_bShape = static_cast<std::uint8_t>((StemView(was).m_bShape & 0xF0) |
                                                             (StemView(fresh).m_bShape & 0x0F));
        break;
    case OT_TUPL:
        TupletView(fresh).m_nId = TupletView(was).m_nId;
        TupletView(fresh).m_bMembers = TupletView(was).m_bMembers;
        TupletView(fresh).m_bShape = TupletView(was).m_bShape;
        break;
    case OT_TUPL_PART:
        TupletPartView(fresh).m_nId = TupletPartView(was).m_nId;
        TupletPartView(fresh).m_bMembers = TupletPartView(was).m_bMembers;
        TupletPartView(fresh).m_bPart = TupletPartView(was).m_bPart;
        break;
    case OT_TIEB:
    case OT_TIE_END:
    case OT_SLUR:
    case OT_SLUR_END:
        CurveView(fresh).m_Header.m_rcBox = CurveView(was).m_Header.m_rcBox;
        CurveView(fresh).m_wId = CurveView(was).m_wId;
        for (int i = 0; i < 4; ++i)
            CurveView(fresh).m_aPoints[i] = CurveView(was).m_aPoints[i];
        break;
    case OT_TRIL:
    case OT_TRIL_END:
    case OT_DYNA:
    case OT_DYNA_END:
        LineView(fresh).m_wId = LineView(was).m_wId;
        break;
    default:
        break; // clefs, dynamics and tempo words take the source whole
    }
    RecordHeaderOf(fresh).m_bSize = size;
    // Whether the record is selected depends on the target, so the copied mark is replaced by the
    // one the record had.
    RecordHeaderOf(fresh).m_bFlags =
        static_cast<std::uint8_t>((RecordHeaderOf(fresh).m_bFlags & ~kObjSelected) | mark);
}

int PasteStaffBlock(ScoreContext* context, const std::uint8_t* block,
                    const ClipboardStaffContent& content, int anchorX,
                    const ClipboardStyles& styles, StaffPasteResult& result)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr || GetCursorLevel(context, kCursor) < SL_STAVE)
        return -1;
    CStaffBlockPaste paste(context, *host, block, content, anchorX, styles, result);
    return paste.Run();
}

StaffPasteResult PasteStaffContent(ScoreContext* context, const std::uint8_t* block,
                                   const ScoreClipboardLayout& layout, int anchorX,
                                   const ClipboardStyles& styles)
{
    StaffPasteResult result;
    IScoreHost* host = FindScoreHostOfContext(context);
    if (host == nullptr || GetCursorLevel(context, kCursor) < SL_STAVE)
        return result;
    const StaffPasteHooks& hooks = InstalledStaffPasteHooks();
    const int firstStave = GetStaveIndex(context, kCursor);
    for (std::size_t n = 0; n < layout.m_aStaffContents.size(); ++n) {
        if (n > 0) {
            UnselectStave(context, kCursor);
            // Blocks go to consecutive staves of the system; when it runs out of staves the
            // remaining blocks are not pasted.
            if (SelectStave(context, kCursor, firstStave + static_cast<int>(n)) == 0)
                break;
        }
        const ClipboardStaffContent& content = layout.m_aStaffContents[n];
        int consumed = 0;
        {
            // The inner braces end the pause before lyrics are laid out and the MIDI is refreshed.
            const CMidiSyncPause syncOff;
            consumed = PasteStaffBlock(context, block, content, anchorX, styles, result);
        }
        // The paste may have left the host with another context, and the rest of the loop must not
        // work on the old one.
        context = host->GetContext();
        if (consumed < 0)
            break;
        if (content.m_aRecords.empty())
            continue;
        result.m_bPasted = true;
        host->LayoutLyrics(kCursor);
        const int sourceClef = content.m_nClef & 0x7F;
        const int targetClef = firstClefOfStave(context);
        // Both codes must be 1 to 9 and both hooks present; otherwise the notes keep the staff
        // positions they had in the copy.
        if (isPitchedClef(sourceClef) && isPitchedClef(targetClef) && hooks.m_ClefsDiffer &&
            hooks.m_ClefsDiffer(sourceClef, targetClef) && hooks.m_Repitch) {
            // The MIDI data has to know the pasted notes before they are re-pitched; the refresh
            // after this block then takes in the new pitches.
            refreshFromCursor(context);
            hooks.m_Repitch(context, sourceClef, content.m_nKey);
            context = host->GetContext();
            result.m_bRepitched = true;
        }
        refreshFromCursor(context);
    }
    UnselectStave(context, kCursor);
    // Waits until all blocks are in, because the two halves of an arpeggio lie in neighbouring
    // staves and arrive with different blocks.
    relinkArpeggios(context, firstStave);
    const int staves = GetStaveCount(context, kCursor);
    // Covers the staves from the first pasted one to the system's last, not just those that
    // received a block. Marks are cleared here, after re-pitching and the duration check have had
    // them.
    for (int stave = firstStave; stave < staves; ++stave) {
        UnselectStave(context, kCursor);
        if (SelectStave(context, kCursor, stave) == 0)
            break;
        if (hooks.m_CheckVoiceDurations)
            hooks.m_CheckVoiceDurations(context);
        context = host->GetContext();
        MarkStaveObjects(context->m_aCursors[kCursor].m_pStave, false);
    }
    UnselectStave(context, kCursor);
    // Leaves the cursor on the stave where the paste began.
    SelectStave(context, kCursor, firstStave);
    return result;
}
