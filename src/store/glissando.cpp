// Glissando links: a straight line from a single note to the next single
// note of the same voice, kept as a link byte in the two stems.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "midi_link.h"
#include "platform/device_context.h"
#include "records/chord_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_host.h"
#include "stave_block.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "undo_journal.h"

#include <algorithm>

// Makes the work cursor (ScoreCursor 3) free for a partner search while a
// stem cursor is in use, and puts back every ScoreCursor it touched: the work
// cursor is selected on the stem's stave; a stem cursor that itself uses the
// work cursor is moved to cursor 0 for the time.
class CWorkCursorGuard
{
public:
    explicit CWorkCursorGuard(CStemCursor& stem);
    ~CWorkCursorGuard();
    CWorkCursorGuard(const CWorkCursorGuard&) = delete;
    CWorkCursorGuard& operator=(const CWorkCursorGuard&) = delete;

    bool Ok() const { return m_bOk; }

private:
    bool m_bOk = false;
    CStemCursor& m_Stem;
    bool m_bMovedToZero = false;
    CObjCursorSave m_Work;
    // The cursor the stem works on during the guard's life: its own, or cursor 0 when it came in
    // on the work cursor.
    CObjCursorSave m_Own;
};

// Saves both cursors before it moves either. For an unbound stem or one without a stave nothing is
// saved and Ok stays false; when a later step fails Ok is false too, but the saves are already
// armed and the destructor puts them back. Guards may nest, because each restores the state it
// found.
CWorkCursorGuard::CWorkCursorGuard(CStemCursor& stem) : m_Stem(stem)
{
    IScoreHost* score = stem.m_pScore;
    if (!stem.IsBound() || stem.GetStave() == nullptr)
        return;
    ScoreContext* context = score->GetContext();
    m_Own = {score, stem.m_nCursor == kWorkCursor ? 0 : stem.m_nCursor, true, {}};
    SaveCursor(context, m_Own.m_nCursor, m_Own.m_Mark);
    m_Work = {score, kWorkCursor, true, {}};
    SaveCursor(context, kWorkCursor, m_Work.m_Mark);
    if (stem.m_nCursor == kWorkCursor) {
        if (!stem.MoveToCursor(0, nullptr))
            return;
        m_bMovedToZero = true;
    }
    m_bOk = score->CopyCursorPosition(kWorkCursor, stem.m_nCursor, SL_STAVE) != 0;
}

CWorkCursorGuard::~CWorkCursorGuard()
{
    if (m_Work.m_bRestore)
        m_Work.Restore();
    // The work cursor is back at the stem's place by now, so only the number needs changing.
    if (m_bMovedToZero)
        m_Stem.m_nCursor = kWorkCursor;
    if (m_Own.m_bRestore)
        m_Own.Restore();
}

namespace
{

bool isBarline(const std::uint8_t* record)
{
    return HasTag(record, "barl");
}

int voiceOf(const std::uint8_t* stem)
{
    return StemView(stem).m_bVoice & 0x3F;
}

// Stave coordinates of a glissando's end at a stem: its box's right edge
// where a line starts, its left edge where one ends; the stem's tip.
SPoint anchorOf(const std::uint8_t* stem, std::uint8_t link)
{
    const SRect& box = reinterpret_cast<const VovObject*>(stem)->m_rcBox;
    // A stem with neither link gets x -1, so callers check the link before they use the point.
    const int x = link == kGlissandoStart ? box.right : link == kGlissandoEnd ? box.left : -1;
    int y = (box.top + box.bottom) / 2;
    if (StemView(stem).m_bShape & kStemDown)
        y = box.top;
    else if (StemView(stem).m_bShape & kStemUp)
        y = box.bottom;
    return {x, y};
}

SPoint toView(SPoint p, const CStaffMetrics& metrics)
{
    if (metrics.HasZoom())
        p = metrics.ScalePoint(p.x, p.y);
    // The origin is added after the scaling and is not scaled itself.
    return {p.x + metrics.m_nZoomOrgX, p.y + metrics.m_nZoomOrgY};
}

void refreshMeasure(ScoreContext* context, int cursor, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, cursor, -offset);
}

} // namespace

// ---- Partner searches -------------------------------------------------------------------

int CStemCursor::FindNextGlissandoPartner()
{
    // Walks the records behind this stem to the first stem of the same voice, and that stem
    // decides: if it is not a single note, the search fails rather than looking further. At most
    // one barline may separate the notes; across a stave break only the closing and the opening
    // barline are tolerated. The search moves m_nPos, and across systems the ScoreCursor too, even
    // when it returns 0, so it belongs on a throwaway cursor such as the one findPartner makes.
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return 0;
    const int voice = voiceOf(stem);
    int barlines = 0;
    bool afterBarline = false;
    for (int at = m_nPos + RecordSizeOf(stem);;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr) {
            // The stream ended without its end record.
            if (barlines != 0)
                return 0;
            break;
        }
        if (HasTag(record, "stem") && voiceOf(record) == voice) {
            m_nPos = at;
            return IsSingleNoteChord() && barlines <= 1 ? kPartnerSameStave : 0;
        }
        if (HasTag(record, "send")) {
            // The barline that closes the staff does not separate the notes.
            if (afterBarline)
                --barlines;
            // For stem, barl, a stem of another voice, barl, send the count falls from 2 to 1, and
            // the barline that remains ends the search.
            if (barlines != 0)
                return 0;
            break;
        }
        // Set anew for each record, so only a barline directly before the end record counts as the
        // closing one.
        afterBarline = isBarline(record);
        if (afterBarline)
            ++barlines;
        at += RecordSizeOf(record);
    }

    ScoreContext* context = GetContext();
    // Read before the cursor moves, since the part is needed to find the same staff in the other
    // system.
    const int part = m_pScore->GetStaffEntryPart(m_nCursor, GetStaveIndex(context, m_nCursor));
    int code = kPartnerNextSystem;
    if (SelectSystem(context, m_nCursor, kSelectNext) == 0) {
        code = kPartnerNextPage;
        if (SelectPage(context, m_nCursor, kSelectNext) == 0 ||
            SelectSystem(context, m_nCursor, 0) == 0)
            return 0;
    }
    if (m_pScore->SelectStaveOfPart(m_nCursor, part) < 0)
        return 0;
    bool afterBegin = false;
    for (int at = 0;;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr || HasTag(record, "send"))
            return 0;
        const bool begin = HasTag(record, "sbeg");
        if (!begin) {
            if (HasTag(record, "stem") && voiceOf(record) == voice) {
                m_nPos = at;
                return IsSingleNoteChord() ? code : 0;
            }
            // The barline that opens the staff does not separate the notes.
            if (isBarline(record) && !afterBegin)
                return 0;
        }
        afterBegin = begin;
        at += RecordSizeOf(record);
    }
}

int CStemCursor::FindPrevGlissandoPartner()
{
    // Walks the stave from its start, since record sizes lead only forward, and keeps the last
    // stem of the voice before this one. Like the forward search it can move the cursor even when
    // it fails.
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return 0;
    const int voice = voiceOf(stem);
    const int start = m_nPos;
    int last = -1;
    int barlines = 0;
    bool afterBegin = false;
    for (int at = 0; at < start;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        if (HasTag(record, "stem") && voiceOf(record) == voice) {
            last = at;
            barlines = 0;
        } else if (isBarline(record) && !afterBegin) {
            ++barlines;
        }
        afterBegin = HasTag(record, "sbeg");
        at += RecordSizeOf(record);
    }
    if (barlines >= 2)
        return 0;
    if (last >= 0) {
        m_nPos = last;
        return IsSingleNoteChord() ? kPartnerSameStave : 0;
    }
    // The voice has no earlier stem in this stave, yet a barline other than the opening one lies
    // before the note, so the previous system is out of reach.
    if (barlines == 1)
        return 0;

    ScoreContext* context = GetContext();
    const int part = m_pScore->GetStaffEntryPart(m_nCursor, GetStaveIndex(context, m_nCursor));
    // The codes are shared with the forward search; here they stand for the previous system and
    // page.
    int code = kPartnerNextSystem;
    if (SelectSystem(context, m_nCursor, -1) == 0) {
        code = kPartnerNextPage;
        // The system count is evaluated only after SelectPage succeeded, so it is the previous
        // page's and selects its last system.
        if (SelectPage(context, m_nCursor, -1) == 0 ||
            SelectSystem(context, m_nCursor, GetSystemCount(context, m_nCursor) - 1) == 0)
            return 0;
    }
    if (m_pScore->SelectStaveOfPart(m_nCursor, part) < 0)
        return 0;
    last = -1;
    barlines = 0;
    bool afterBarline = false;
    for (int at = 0;;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        if (HasTag(record, "send")) {
            // The barline that closes the staff does not separate the notes.
            if (afterBarline && barlines > 0)
                --barlines;
            break;
        }
        if (HasTag(record, "stem") && voiceOf(record) == voice) {
            last = at;
            barlines = 0;
        } else if (isBarline(record)) {
            ++barlines;
        }
        afterBarline = isBarline(record);
        at += RecordSizeOf(record);
    }
    if (last < 0 || barlines != 0)
        return 0;
    m_nPos = last;
    return IsSingleNoteChord() ? code : 0;
}

// ---- Links ----------------------------------------------------------------------------

void CStemCursor::setLink(std::uint8_t link)
{
    if (std::uint8_t* stem = GetStem())
        StemView(stem).m_bGlissando = link;
}

int CStemCursor::findPartner(bool forward, CStemCursor& partner)
{
    // Starts at this stem's offset on the work cursor, so a guard must first have selected the
    // work cursor on the same stave.
    partner = CStemCursor(m_pScore, kWorkCursor, m_nPos);
    return forward ? partner.FindNextGlissandoPartner() : partner.FindPrevGlissandoPartner();
}

int CStemCursor::AddGlissando()
{
    if (!IsSingleNoteChord())
        return 0;
    CWorkCursorGuard guard(*this);
    if (!guard.Ok())
        return 0;
    CStemCursor partner;
    int result = findPartner(true, partner);
    if (result == 0 || !partner.IsSingleNoteChord())
        return 0;
    const CUndoableEdit edit(*m_pScore, UA_STAVE_GROUP);
    // A note ends at most one glissando and starts at most one: the links
    // they had give way to the new one.
    if (GetStem()[28] == kGlissandoEnd)
        result = std::min(result, RemoveGlissando(false));
    // The partner sits on the work cursor, so the guard inside moves it to cursor 0 for the search
    // and back again.
    if (result != 0 && partner.GetStem()[28] == kGlissandoStart)
        result = std::min(result, partner.RemoveGlissando(false));
    if (result != 0) {
        setLink(kGlissandoStart);
        partner.setLink(kGlissandoEnd);
        refreshMeasure(GetContext(), m_nCursor, m_nPos);
    }
    return result;
}

int CStemCursor::RemoveGlissando(bool refresh)
{
    // Clears this stem's link byte even when no partner is found, so a return of 0 does not mean
    // that nothing changed. Opens no edit itself; AddGlissando calls it inside its own edit and
    // without refresh, as it refreshes once at the end.
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return 0;
    const std::uint8_t link = StemView(stem).m_bGlissando;
    if (link != kGlissandoStart && link != kGlissandoEnd)
        return 0;
    int result = 0;
    {
        // The guard's scope ends before the refresh below, which needs the stem's own cursor
        // number back.
        CWorkCursorGuard guard(*this);
        if (guard.Ok()) {
            CStemCursor partner;
            const bool forward = link == kGlissandoStart;
            result = findPartner(forward, partner);
            const std::uint8_t back = forward ? kGlissandoEnd : kGlissandoStart;
            // A partner that does not point back keeps its byte, since that byte is not the other
            // end of this link.
            if (result != 0 && partner.GetStem()[28] == back)
                partner.setLink(0);
        }
    }
    setLink(0);
    if (refresh)
        refreshMeasure(GetContext(), m_nCursor, m_nPos);
    return result;
}

bool CStemCursor::RepairGlissando()
{
    // Returns true only when it cleared the link. A start needs an end at its partner and an end
    // needs a start; a failing guard changes nothing.
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return false;
    const std::uint8_t link = StemView(stem).m_bGlissando;
    if (link != kGlissandoStart && link != kGlissandoEnd)
        return false;
    CWorkCursorGuard guard(*this);
    if (!guard.Ok())
        return false;
    CStemCursor partner;
    const bool forward = link == kGlissandoStart;
    const int result = findPartner(forward, partner);
    const std::uint8_t partnerLink = result != 0 ? partner.GetStem()[28] : 0;
    if (forward) {
        if (result != 0 && partnerLink == kGlissandoEnd)
            return false;
        // Only an unmatched start also clears the partner's byte; for an unmatched end the earlier
        // note is left as it is.
        if (result != 0)
            partner.setLink(0);
    } else if (result != 0 && partnerLink == kGlissandoStart) {
        return false;
    }
    setLink(0);
    return true;
}

int CStemCursor::HasLinkedPartner()
{
    const int state = GetLinkState();
    if (state == 0 || IsDetached())
        return 0;
    CWorkCursorGuard guard(*this);
    if (!guard.Ok())
        return 0;
    CStemCursor partner;
    // State 1 searches forward, other non-zero states backward; the partner's own link byte is not
    // compared.
    return findPartner(state == 1, partner);
}

// ---- Geometry and drawing --------------------------------------------------------------

SPoint CStemCursor::GetGlissandoAnchor() const
{
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr)
        return {-1, -1};
    return anchorOf(stem, StemView(stem).m_bGlissando);
}

SPoint CStemCursor::GetGlissandoAnchorView(const CStaffMetrics& metrics) const
{
    return toView(GetGlissandoAnchor(), metrics);
}

int CStemCursor::staffLineEnd(bool right) const
{
    // Gives a page x, not a stave-relative one: with width 2000, margins of 100 and a table indent
    // of 20 on each side, the ends are 120 and 1880. Missing layout records give 0.
    ScoreContext* context = GetContext();
    const PageFormat* format = GetEffectivePageFormat(context, m_nCursor);
    const SystemStaffTable* table = GetStaffTable(context, m_nCursor);
    const StaveHeader* stave = GetStaveHeader(context, m_nCursor);
    if (format == nullptr || table == nullptr || stave == nullptr)
        return 0;
    if (right)
        return format->Width() - format->RightMargin() - table->m_nRightIndent -
               stave->m_nRightIndent;
    return stave->m_nLeftIndent + table->m_nLeftIndent + format->LeftMargin();
}

void CStemCursor::DrawGlissando(CDC& dc, const CStaffMetrics& metrics, int dx, int dy)
{
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return;
    const std::uint8_t link = StemView(stem).m_bGlissando;
    if (link != kGlissandoStart && link != kGlissandoEnd)
        return;
    const bool forward = link == kGlissandoStart;
    CWorkCursorGuard guard(*this);
    if (!guard.Ok())
        return;
    CStemCursor partner;
    const int result = findPartner(forward, partner);
    if (result == 0 || !partner.IsSingleNoteChord())
        return;
    SPoint from = GetGlissandoAnchorView(metrics);
    from = {from.x + dx, from.y + dy};
    // The partner is measured as the other end of this line, whatever its
    // own link byte says.
    const SPoint far = anchorOf(partner.GetStem(), forward ? kGlissandoEnd : kGlissandoStart);
    // The far end is placed with this stave's metrics, so a partner on another system has its
    // height measured from this stave.
    SPoint to = toView(far, metrics);
    if (result != kPartnerSameStave) {
        // Across systems the line runs to the end of this stave's staff
        // lines, at the partner's height.
        int x = staffLineEnd(forward);
        // This x is measured from the page, so it goes through the ratio alone, without the stave
        // origin that toView adds.
        if (metrics.HasZoom())
            x = metrics.m_pRatio->Scale(x);
        to.x = x;
    }
    to = {to.x + dx, to.y + dy};
    const CPen pen{PS_SOLID, std::max(metrics.m_nZoomUnit, 1), dc.GetTextColor()};
    const CSelectObject<CPen> selected(dc, &pen);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
}

int CStemCursor::GetGlissandoRect(LRect& rect)
{
    rect = {-1, -1, -1, -1};
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached())
        return 0;
    const std::uint8_t link = StemView(stem).m_bGlissando;
    if (link != kGlissandoStart && link != kGlissandoEnd)
        return 0;
    const bool forward = link == kGlissandoStart;
    CWorkCursorGuard guard(*this);
    if (!guard.Ok())
        return 0;
    CStemCursor partner;
    const int result = findPartner(forward, partner);
    // Stricter than drawing, where the partner's byte is ignored: GetGlissandoAnchor below picks
    // the box edge by that byte, so any other value would give an x that is not this line's end.
    if (result == 0 || partner.GetStem()[28] != (forward ? kGlissandoEnd : kGlissandoStart))
        return 0;
    const SPoint a = GetGlissandoAnchor();
    SPoint b = partner.GetGlissandoAnchor();
    if (result != kPartnerSameStave) {
        const SRect* staveRect = GetStaveRect(GetContext(), m_nCursor);
        // The anchors are relative to the stave, so its left is taken off the page x: 1880 with a
        // left of 120 gives 1760.
        b.x = staffLineEnd(forward) - (staveRect != nullptr ? staveRect->left : 0);
    }
    // Sorted, since the partner can lie left of this stem and the line may rise or fall: (100, 40)
    // and (60, 20) give 60, 20, 100, 40.
    rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return 1;
}
