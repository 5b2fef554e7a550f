/*
 * Puts articulations, tremolos, bowings and trills on stems, or takes marks off again, by changing
 * bits in stem records or by adding and removing separate line records. Apply picks one of three
 * routes, and each runs its own staff method through pass, which walks the systems and staves of
 * the page inside one undoable edit. The routes share state in members: GetTool stores the mode
 * and tool, and applyAt or deleteByGroup sets the side, so both must happen before pass starts.
 * Init has to come before Apply, since it supplies the score and cursor.
 */
#include "notation_tools/articulation_tool.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "editops/span_markings.h"
#include "layout/note_column_layout.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/value_codes.h"
#include "platform/vov_document_block.h"
#include "platform/vov_document_tables.h"
#include "store/lrect.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/stave_scans.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{

constexpr int kStaccato = 16434;
constexpr int kTenuto = 16435;
constexpr int kLegato = 16436;
constexpr int kAccent = 16437;
constexpr int kSoftAccent = 16438;
constexpr int kFermata = 16439;
constexpr int kTrill = 16440;
constexpr int kMordent = 16441;
constexpr int kInvertedMordent = 16442;
// The tremolo tools must stay consecutive and directly after kInvertedMordent, because setMark
// derives the stroke count by subtracting that number.
constexpr int kFirstTremolo = 16443;
constexpr int kLastTremolo = 16446;
constexpr int kDownBow = 16549;
constexpr int kUpBow = 16550;
constexpr std::uint32_t kToolModes = 0x70;
constexpr int kSideAbove = 1;
constexpr int kSideBelow = 2;
// Marking types of the store's marking operations, and a trill's value.
constexpr int kTrillType = 21;
constexpr int kSlurType = 23;
constexpr int kTrillValue = 1;
constexpr std::uint8_t kTremoloBits = 0x07;
constexpr std::uint8_t kDownBowBit = 0x80;
constexpr std::uint8_t kUpBowBit = 0x40;
// The column layout of a chord whose marks changed.
constexpr int kColumnAgain = 1;
// How often a walk looks at one offset again after a removal.
constexpr int kMaxRevisits = 16;

// A mark tool's byte of the stem (bytes 21..26), the bits it owns, what it
// writes above and below, and which playback byte it sets.
struct MarkRow {
    // The row is found by this number; tools without a row (tremolos, bowings, trill, legato) are
    // handled by branches of their own.
    int nTool;
    std::uint8_t StemRecord::*pByte;
    std::uint8_t bBits;
    std::uint8_t bAbove;
    std::uint8_t bBelow;
    int nPlayback; // index into the stem's playback bytes, -1 none
};

// Several marks share a byte through separate bit pairs: staccato 0xC0, tenuto 0x30, accent 0x0C
// and soft accent 0x03. Above sets the upper bit of a pair and below sets both. The fermata pair
// leaves the bowing bits 0x80 and 0x40 of its byte alone. Both accents write playback byte 3, so
// the later one decides its amount.
constexpr MarkRow kMarks[] = {
    {kStaccato, &StemRecord::m_bArticulations, 0xC0, 0x80, 0xC0, 0},
    {kTenuto, &StemRecord::m_bArticulations, 0x30, 0x20, 0x30, 1},
    {kAccent, &StemRecord::m_bArticulations, 0x0C, 0x08, 0x0C, 3},
    {kSoftAccent, &StemRecord::m_bArticulations, 0x03, 0x02, 0x03, 3},
    {kFermata, &StemRecord::m_bFermataBowing, 0x03, 0x02, 0x03, 2},
    {kMordent, &StemRecord::m_bMordent, 0xC0, 0x80, 0xC0, -1},
    {kInvertedMordent, &StemRecord::m_bInvertedMordent, 0xC0, 0x80, 0xC0, -1},
};

const MarkRow* markRowOf(int tool)
{
    const auto row = std::ranges::find(kMarks, tool, &MarkRow::nTool);
    return row != std::end(kMarks) ? row : nullptr;
}

bool isTremolo(int tool)
{
    return tool >= kFirstTremolo && tool <= kLastTremolo;
}

// The program-wide playback amounts new marks carry, by playback byte.
std::uint8_t playbackDefault(int index)
{
    // The indexes are those of the nPlayback column in kMarks; 3, the accents, falls to the
    // default.
    switch (index) {
    case 0:
        return GetDefaultStaccato();
    case 1:
        return GetDefaultTenuto();
    case 2:
        return GetDefaultFermata();
    default:
        return GetDefaultAccent();
    }
}

// Applies to setting and clearing alike: stems with a whole or double whole value are skipped by
// the tremolo tools.
bool tremoloRefused(const StemRecord& stem)
{
    return stem.m_bValue == kDoubleWholeCode || stem.m_bValue == kWholeCode;
}

bool hasHeads(const StemRecord& stem)
{
    return StemNoteCount(stem) > 0;
}

bool marked(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}

// The (chord, stem) of every stem of cursor 0's stave that counts and has
// note heads, in stream order.
std::vector<std::pair<int, int>> countedStems(CScore& score, bool all)
{
    // The offsets are gathered before anything is changed, so callers can edit records without
    // disturbing this scan. Each stem is paired with the chord record last seen before it, or with
    // -1 if there was none, which setMark and clearMark reject.
    std::vector<std::pair<int, int>> stems;
    int chord = -1;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsChordTag(record))
            chord = at;
        else if (IsTag(record, "stem") && (all || marked(record)) && hasHeads(StemView(record)))
            stems.emplace_back(chord, at);
        return true;
    });
    return stems;
}

} // namespace

void CArticulationTool::Init(CScore* score, int cursor)
{
    m_pScore = score;
    m_nCursor = cursor;
    m_nSide = 0;
    m_dwMode = 0;
    m_nTool = 0;
}

int CArticulationTool::GetTool()
{
    // The mode and tool are left in members as well as returned; setMark, clearMark and
    // deleteByGroupInStaff read them there.
    m_dwMode = EditModeWord() & kToolModes;
    m_nTool = 0;
    if (m_dwMode == 0)
        return 0;
    const CToolTable& tools = TheEditorState().Tools();
    for (const int tool : ArticulationTools) {
        // The order of ArticulationTools decides when more than one tool is checked: the first one
        // also enabled wins.
        if (!tools.IsChecked(tool) || !tools.IsEnabled(tool))
            continue;
        // Legato ends the search here instead of letting the bowing tools after it have a turn,
        // and m_nTool stays 0.
        if (tool == kLegato && m_dwMode != kModeDeleteGroup)
            return 0;
        m_nTool = tool;
        return tool;
    }
    return 0;
}

int CArticulationTool::Apply(std::optional<SPoint> point)
{
    // No point means the menu command, which works whatever tool is checked and does not call
    // GetTool.
    if (!point)
        return deleteSelected();
    if ((EditModeWord() & kModeDeleteGroup) != 0)
        return deleteByGroup();
    return applyAt(*point);
}

// Calls `stave` with the cursor set to each stave in turn. Its argument is true when the page or
// the current system is selected, which makes the stems and markings there count without being
// marked themselves.
template <typename Stave> int CArticulationTool::pass(Stave&& stave)
{
    CScore& score = *m_pScore;
    ScoreContext* context = score.GetContext();
    const CCursorKeep keep(score, m_nCursor);
    // Tested before the edit is opened, so a cursor without a page leaves nothing to revert.
    const ScorePage* page = context->m_aCursors[m_nCursor].m_pPage;
    if (page == nullptr)
        return 0;
    const bool pageSelected = (page->m_abKept[0] & kNodeSelected) != 0;
    CUndoableEdit edit(score, tool_edit::kScoreEdit);
    int handled = 0;
    const int systems = GetSystemCount(context, m_nCursor);
    for (int s = 0; s < systems && SelectSystem(context, m_nCursor, s) != 0; ++s) {
        const bool systemSelected =
            (context->m_aCursors[m_nCursor].m_pSystem->m_abKept[0] & kNodeSelected) != 0;
        const int staves = GetStaveCount(context, m_nCursor);
        // The results are combined with |=, which runs every stave reached even after an earlier
        // one reported success; a short-circuiting || would skip the rest.
        for (int n = 0; n < staves && SelectStave(context, m_nCursor, n) != 0; ++n)
            handled |= stave(pageSelected || systemSelected);
    }
    if (handled == 0)
        edit.Revert();
    return handled != 0 ? 1 : 0;
}

int CArticulationTool::applyAt(SPoint point)
{
    // The GetTool call is also what fills m_nTool and m_dwMode for the steps below.
    if (m_pScore == nullptr || m_nCursor < 0 || GetTool() == 0)
        return 0;
    // A trill goes above wherever the click fell, so no stem has to be hit. The other tools need a
    // stem under the point, but it serves only to choose the side: the marks go to the selected
    // stems.
    if (m_nTool == kTrill) {
        m_nSide = kSideAbove;
    } else {
        ObjScan scan(m_pScore, m_nCursor);
        const int stem = scan.FindStemAt(point.x, point.y);
        if (stem < 0)
            return 0;
        if (isTremolo(m_nTool)) {
            m_nSide = 0;
        } else {
            const VovObject& box = *StaveRecord(*m_pScore, m_nCursor, stem);
            // Record boxes are relative to the stave origin, so the origin is taken off the click
            // before comparing. With a box from -40 to 20 the middle is -10; a click at 100 with
            // the origin at 120 gives -20, which is above. A click exactly on the middle counts as
            // below.
            const int middle = (box.m_rcBox.top + box.m_rcBox.bottom) / 2;
            const CStaffMetrics metrics = StaveMetrics(*m_pScore, m_nCursor);
            m_nSide = point.y - metrics.m_nOrgY < middle ? kSideAbove : kSideBelow;
        }
    }
    return pass([this](bool all) { return applyToStaff(all); });
}

int CArticulationTool::applyToStaff(bool all)
{
    int handled = 0;
    // From the last stem back: a trill put in moves only what follows it.
    std::vector<std::pair<int, int>> stems = countedStems(*m_pScore, all);
    for (auto it = stems.rbegin(); it != stems.rend(); ++it)
        handled |= setMark(it->first, it->second);
    return handled;
}

int CArticulationTool::setMark(int chord, int stem)
{
    std::uint8_t* stemBytes = StaveBytes(*m_pScore, m_nCursor, stem);
    std::uint8_t* chordBytes = StaveBytes(*m_pScore, m_nCursor, chord);
    // Offsets of 0 or less are refused, which covers the -1 of a stem found without a chord. The
    // tags are checked because the offsets were collected before earlier stems were edited.
    if (stem <= 0 || chord <= 0 || stemBytes == nullptr || chordBytes == nullptr ||
        !IsTag(stemBytes, "stem") || !IsTag(chordBytes, "vrte"))
        return 0;
    StemRecord& record = StemView(stemBytes);
    bool changed = false;
    if (const MarkRow* row = markRowOf(m_nTool)) {
        std::uint8_t& byte = record.*(row->pByte);
        const std::uint8_t bits = m_nSide == kSideBelow ? row->bBelow : row->bAbove;
        // Only this mark's bits are replaced. Tenuto below on a byte of 0x80 gives (0x80 & ~0x30)
        // | 0x30 = 0xB0, so the staccato stays.
        const auto next = static_cast<std::uint8_t>((byte & ~row->bBits) | bits);
        changed = next != byte;
        byte = next;
        // Written even when the bits already matched, so applying a mark again renews its playback
        // amount from the current default.
        if (row->nPlayback >= 0)
            record.m_abPlayback[row->nPlayback] = playbackDefault(row->nPlayback);
    } else if (isTremolo(m_nTool)) {
        if (tremoloRefused(record))
            return 0;
        // The four tools give 1 to 4 strokes, for example 16445 - 16442 = 3, which fits the three
        // bits of kTremoloBits. The other bits of the byte are kept.
        const auto strokes = static_cast<std::uint8_t>(m_nTool - kInvertedMordent);
        const auto next = static_cast<std::uint8_t>((record.m_bTremolo & ~kTremoloBits) | strokes);
        changed = next != record.m_bTremolo;
        record.m_bTremolo = next;
    } else if (m_nTool == kDownBow || m_nTool == kUpBow) {
        const std::uint8_t bit = m_nTool == kDownBow ? kDownBowBit : kUpBowBit;
        // The two bowings exclude each other, while the fermata bits survive: an up bow on 0x82
        // gives 0x42.
        if ((record.m_bFermataBowing & bit) == 0) {
            record.m_bFermataBowing =
                static_cast<std::uint8_t>((record.m_bFermataBowing & ~(kDownBowBit | kUpBowBit)) | bit);
            changed = true;
        }
    } else if (m_nTool == kTrill) {
        // Returns at once, because a trill is a record of its own and changes no bits of the stem.
        return m_dwMode == kModeInsert || m_dwMode == kModeChange ? insertTrill(chord, stem) : 0;
    } else {
        return 0;
    }
    // The chord is laid out again only if a bit differed; the stem counts as handled either way.
    if (changed)
        layoutChord(chord, stem);
    return 1;
}

void CArticulationTool::layoutChord(int chord, int stem)
{
    if (m_pScore->SetChordCursor(m_nCursor, chord, stem, 0) >= 0)
        LayoutNoteColumn(*m_pScore, chord, kColumnAgain, 0, 0);
}

int CArticulationTool::insertTrill(int chord, int stem)
{
    const CStaffMetrics metrics = StaveMetrics(*m_pScore, m_nCursor);
    const SRect& stemBox = StaveRecord(*m_pScore, m_nCursor, stem)->m_rcBox;
    const SRect& chordBox = StaveRecord(*m_pScore, m_nCursor, chord)->m_rcBox;
    const int x = (stemBox.left + stemBox.right) / 2 + metrics.m_nOrgX;
    // Smaller values are higher. The trill sits one space above the chord's top, or above a line
    // one space over the origin if the chord is lower. With a space of 10 and the origin at 200, a
    // chord top of -35 gives 155, and a top of 5 gives 180.
    const int y = std::min<int>(chordBox.top, -metrics.m_nSpace) + metrics.m_nOrgY - metrics.m_nSpace;
    const auto px = static_cast<std::int16_t>(x);
    const auto py = static_cast<std::int16_t>(y);
    const int pair =
        AddMarking(m_pScore->GetContext(), SRect{px, py, px, py}, kTrillType, kTrillValue, true,
                   false, false);
    if (pair < 0)
        return 0;
    // The low 16 bits of the result are the offset of the trill's start record. Its address is
    // looked up only now, after the insertion.
    std::uint8_t* start = StaveBytes(*m_pScore, m_nCursor, pair & 0xFFFF);
    RecordHeaderOf(start).m_nAnchorDx = 0;
    LineView(start).m_bPlayback = static_cast<std::uint8_t>(g_VovDocBlock.TrillSettings());
    PlaceTrill(*m_pScore, pair);
    return 1;
}

int CArticulationTool::deleteByGroup()
{
    if (m_pScore == nullptr || m_nCursor < 0 || GetTool() == 0)
        return 0;
    m_nSide = 0;
    return pass([this](bool all) { return deleteByGroupInStaff(all); });
}

int CArticulationTool::deleteByGroupInStaff(bool all)
{
    // Trills and slurs are separate records, so they are searched for by tag instead of being
    // cleared from stems. Three letters are compared so that both halves match, as in "tril" and
    // "tri-".
    if (m_dwMode == kModeDeleteGroup && (m_nTool == kTrill || m_nTool == kLegato)) {
        const char* tag = m_nTool == kTrill ? "tri" : "slu";
        const int type = m_nTool == kTrill ? kTrillType : kSlurType;
        int handled = 0;
        ObjScan scan(m_pScore, m_nCursor);
        for (int at = scan.FindNext3(0, tag); at >= 0; at = scan.FindNext3(at, tag)) {
            // After a removal another record may stand at the same offset, so it is examined again
            // before the search moves on. The loop ends at the first record that does not qualify
            // or cannot be removed, and after 16 visits at the latest.
            for (int visits = 0; visits < kMaxRevisits; ++visits) {
                std::uint8_t* record = StaveBytes(*m_pScore, m_nCursor, at);
                if (record == nullptr || std::string_view(reinterpret_cast<char*>(record), 3) != tag ||
                    !(all || marked(record)) || removeMarking(at, type) == 0)
                    break;
                handled = 1;
            }
        }
        return handled;
    }
    int handled = 0;
    std::vector<std::pair<int, int>> stems = countedStems(*m_pScore, all);
    for (auto it = stems.rbegin(); it != stems.rend(); ++it)
        handled |= clearMark(it->first, it->second);
    return handled;
}

int CArticulationTool::clearMark(int chord, int stem)
{
    std::uint8_t* stemBytes = StaveBytes(*m_pScore, m_nCursor, stem);
    std::uint8_t* chordBytes = StaveBytes(*m_pScore, m_nCursor, chord);
    if (stem <= 0 || chord <= 0 || stemBytes == nullptr || chordBytes == nullptr ||
        !IsTag(stemBytes, "stem") || !IsTag(chordBytes, "vrte"))
        return 0;
    StemRecord& record = StemView(stemBytes);
    std::uint8_t* byte = nullptr;
    std::uint8_t bits = 0;
    if (const MarkRow* row = markRowOf(m_nTool)) {
        byte = &(record.*(row->pByte));
        // For a mark with a row, all its bits go, whichever side it was on; for a tremolo, just
        // the stroke bits.
        bits = row->bBits;
    } else if (isTremolo(m_nTool)) {
        if (tremoloRefused(record))
            return 0;
        byte = &record.m_bTremolo;
        bits = kTremoloBits;
    } else {
        return 0;
    }
    if ((*byte & bits) != 0) {
        *byte = static_cast<std::uint8_t>(*byte & ~bits);
        layoutChord(chord, stem);
    }
    return 1;
}

int CArticulationTool::removeMarking(int offset, int type)
{
    const VovObject* record = StaveRecord(*m_pScore, m_nCursor, offset);
    if (record == nullptr)
        return 0;
    const CStaffMetrics metrics = StaveMetrics(*m_pScore, m_nCursor);
    // RemoveMarking is given a place rather than an offset, so the middle of the record's box is
    // moved into page units by adding the stave origin, and passed as an empty rectangle.
    const auto x = static_cast<std::int16_t>((record->m_rcBox.left + record->m_rcBox.right) / 2 +
                                             metrics.m_nOrgX);
    const auto y = static_cast<std::int16_t>((record->m_rcBox.top + record->m_rcBox.bottom) / 2 +
                                             metrics.m_nOrgY);
    return RemoveMarking(m_pScore->GetContext(), SRect{x, y, x, y}, type, 0) >= 0 ? 1 : 0;
}

int CArticulationTool::deleteSelected()
{
    if (m_pScore == nullptr || m_nCursor < 0)
        return 0;
    return pass([this](bool all) { return deleteSelectedInStaff(all); });
}

int CArticulationTool::deleteSelectedInStaff(bool all)
{
    int handled = 0;
    int chord = -1;
    int visits = 0;
    // Walks the stream by record size, with no step in the loop header because a removal must not
    // advance. A size of 0 ends the walk, since it would otherwise stay at the same offset for
    // good.
    for (int at = 0;;) {
        std::uint8_t* record = StaveBytes(*m_pScore, m_nCursor, at);
        if (record == nullptr || RecordSizeOf(record) == 0 || IsTag(record, "send"))
            break;
        const bool counts = all || marked(record);
        const bool trill = IsTag(record, "tril") || IsTag(record, "tri-");
        const bool slur = IsTag(record, "slur") || IsTag(record, "slu-");
        // After a removal the same offset is read again, as another record may now be there. Once
        // 16 removals in a row have happened at one offset, the test fails and the walk steps past
        // the record.
        if ((trill || slur) && counts && visits < kMaxRevisits &&
            removeMarking(at, trill ? kTrillType : kSlurType) != 0) {
            handled = 1;
            ++visits;
            continue;
        }
        visits = 0;
        if (IsChordTag(record)) {
            chord = at;
        } else if (IsTag(record, "stem") && counts && hasHeads(StemView(record))) {
            StemRecord& stem = StemView(record);
            // Whole bytes are cleared, so bowings go together with fermatas. Tremolo has its own
            // test beside HasArticulation, so that a stem with nothing but strokes is cleared too.
            if (reinterpret_cast<const VovObject*>(record)->HasArticulation() || stem.m_bTremolo != 0) {
                stem.m_bArticulations = 0;
                stem.m_bMordent = 0;
                stem.m_bInvertedMordent = 0;
                stem.m_bTurn = 0;
                stem.m_bFermataBowing = 0;
                stem.m_bTremolo = 0;
                if (chord > 0)
                    layoutChord(chord, at);
                handled = 1;
            }
        }
        // Fetched again because the layout above ran since the pointer was taken, and the step
        // must use the record's present size.
        record = StaveBytes(*m_pScore, m_nCursor, at);
        if (record == nullptr)
            break;
        at += RecordSizeOf(record);
    }
    return handled;
}

int ApplyArticulationAt(CScore& score, SPoint point)
{
    // A new tool is made for each call, so no side, mode or tool carries over from an earlier
    // click.
    CArticulationTool tool;
    tool.Init(&score, 0);
    return tool.Apply(point);
}

int DeleteSelectedArticulations(CScore& score)
{
    CArticulationTool tool;
    tool.Init(&score, 0);
    return tool.Apply(std::nullopt);
}
