/*
 * Builds new tree nodes under cursor 0: InsertTreeNode places a zero-filled block and selects it,
 * and the insert functions then fill it through the cursor. The order is top down, as a page takes
 * its format on insertion, a system takes its staff table from the score part, and a stave needs
 * both when its stream is written. A new stave gets a begin and an end record, a band and a MIDI
 * registration. For a score that already has its staves, the registration alone is run over the
 * whole tree.
 */
#include "tree_insert.h"

#include "locked_node.h"
#include "midi_link.h"
#include "page_resolution.h"
#include "part_midi.h"
#include "records/staff_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "score_header.h"
#include "stave_block.h"
#include "tree_nodes.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace
{

void copyName(char* to, std::size_t capacity, const char* from)
{
    // Clearing the whole field first gives an empty name for a null `from` and keeps a zero after
    // a name that is cut: a field of 8 bytes holds 7 characters.
    std::memset(to, 0, capacity);
    if (from != nullptr)
        std::strncpy(to, from, capacity - 1);
}

// Copies the effective page format into the node just selected in cursor 0.
void inheritPageFormat(ScoreContext* context)
{
    if (const PageFormat* effective = GetEffectivePageFormat(context, kTreeCursor)) {
        // Copied out first, so that the source stays the same even if ApplyPageFormat writes to
        // the place the pointer names.
        const PageFormat copy = *effective;
        ApplyPageFormat(context, kTreeCursor, copy);
    }
}

// The lowest band 0..35 that no initialised stave of cursor 0's page uses.
int freeBand(const ScorePage& page)
{
    std::bitset<kMaxStaves> used;
    // Once every band is taken the rest of the page cannot free one: a page
    // of a thousand staves is not walked whole for each stave put on it.
    for (int s = 0; s < page.m_nSystemCount && !used.all(); ++s)
        WithLockedNode<ScoreSystem>(page.m_ahSystems[s], [&used](ScoreSystem& system) {
            for (int k = 0; k < system.m_nStaveCount && !used.all(); ++k)
                WithLockedNode<std::uint8_t>(system.m_ahStaves[k], [&used](std::uint8_t& block) {
                    const StaveHeader* stave = StaveHeaderOf(&block);
                    const int band = stave->m_nBandCounter / 1024;
                    // A zero m_nLastObject marks a stave whose stream is not written yet, such as
                    // the one being set up, whose zeroed counter would otherwise claim band 0. The
                    // range test is needed because bitset::set throws on an index past its size.
                    if (stave->m_nLastObject != 0 && band < kMaxStaves)
                        used.set(band);
                });
        });
    // With bands 0, 1 and 3 taken this gives 2. With every band taken it falls through to 0, which
    // is then shared.
    for (int band = 0; band < kMaxStaves; ++band)
        if (!used.test(band))
            return band;
    return 0;
}

// The height of the stave's staff type: the size word of the staff-type entry
// that its staff entry names; 0 when there is none.
int staffTypeSize(ScoreContext* context)
{
    const SystemStaffTable* table = GetStaffTable(context, kTreeCursor);
    const int stave = GetStaveIndex(context, kTreeCursor);
    // A stave placed past the table's last entry has no staff type; its edge records then get a
    // box of height 0.
    if (table == nullptr || stave < 0 || stave >= table->m_nCount)
        return 0;
    const int type = table->m_aEntries[stave].m_bStaffType;
    return type < kMaxStaffTypes ? context->m_StaffTypes.m_aTypes[type].m_nSize : 0;
}

void writeEdgeRecord(std::uint8_t* at, int type, int left, int right, int bottom)
{
    auto* record = reinterpret_cast<StaveEdgeRecord*>(at);
    // The zeroed record has MIDI handle 0, which registerWithMidiLink reads as "no handle yet".
    std::memset(record, 0, sizeof *record);
    StampObjectType(record, type);
    SetSRect(record->m_Header.m_rcBox, left, 0, right, bottom);
}

void registerWithMidiLink(ScoreContext* context, StaveEdgeRecord& begin, StaveEdgeRecord& end)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    ScoreHeader* header = FindHeaderOfVersion(context);
    VoiceEventRequest request;
    request.m_nScorePart = GetScorePartIndex(context, kTreeCursor);
    request.m_nPage = GetPageIndex(context, kTreeCursor);
    request.m_nSystem = GetSystemIndex(context, kTreeCursor);
    request.m_nStaffId = GetCurrentStaffId(context, kTreeCursor);
    request.m_nStave = GetStaveIndex(context, kTreeCursor);
    for (StaveEdgeRecord* record : {&begin, &end}) {
        request.m_nRecordOffset = record == &begin ? 0 : 18;
        const std::uint16_t handle = link->InsertVoiceEvent(header, context, request);
        // The event is inserted in either case, but a handle the record already carries is kept.
        if (record->m_wMidiHandle == 0)
            record->m_wMidiHandle = handle;
    }
    link->RebuildBarMap(header, context);
}

// The first level-code depth cursor 0 stands at, and its indices.
struct CursorPlace {
    // Counted from the score part down: a cursor on a system gives 3, one with nothing selected
    // gives 0.
    int nDepths = 0;
    std::array<int, 4> anIndex{};
};

CursorPlace placeOf(ScoreContext* context)
{
    CursorPlace place;
    while (place.nDepths < 4) {
        const int index = GetIndexAtDepth(context, kTreeCursor, place.nDepths);
        if (index < 0)
            break;
        place.anIndex[static_cast<std::size_t>(place.nDepths++)] = index;
    }
    return place;
}

void restorePlace(ScoreContext* context, const CursorPlace& place)
{
    // Selection restarts from the top, since a child can be selected only under its selected
    // parent.
    UnselectScorePart(context, kTreeCursor);
    for (int depth = 0; depth < place.nDepths; ++depth)
        SelectAtDepth(context, kTreeCursor, depth, place.anIndex[static_cast<std::size_t>(depth)]);
}

void registerStave(ScoreContext* context)
{
    ScoreCursor* c = GetScoreCursor(context, kTreeCursor);
    const StaveHeader* stave = StaveHeaderOf(c->m_pStave);
    std::uint8_t* stream = StaveStreamOf(c->m_pStave);
    // The end record is found through m_nLastObject, so staves with objects between their two
    // edges work as well as empty ones.
    registerWithMidiLink(context, *reinterpret_cast<StaveEdgeRecord*>(stream),
                         *reinterpret_cast<StaveEdgeRecord*>(stream + stave->m_nLastObject));
}

} // namespace

void RegisterStavesWithMidiLink(ScoreContext* context)
{
    if (GetMidiLink() == nullptr || GetScoreCursor(context, kTreeCursor) == nullptr)
        return;
    const CursorPlace place = placeOf(context);
    UnselectScorePart(context, kTreeCursor);
    for (int part = 0; SelectScorePart(context, kTreeCursor, part) != 0; ++part) {
        for (int page = 0; SelectPage(context, kTreeCursor, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, kTreeCursor, system) != 0; ++system) {
                for (int stave = 0; SelectStave(context, kTreeCursor, stave) != 0; ++stave)
                    registerStave(context);
                UnselectSystem(context, kTreeCursor);
            }
            UnselectPage(context, kTreeCursor);
        }
        UnselectScorePart(context, kTreeCursor);
    }
    restorePlace(context, place);
}

int InsertScorePart(ScoreHeader*, ScoreContext* context, int where, const char* name,
                    const char* abbreviation)
{
    if (!InsertTreeNode(context, CD_SCOREPART, where, sizeof(ScorePart)))
        return 0;
    ScorePart& part = *context->m_aCursors[kTreeCursor].m_pScorePart;
    copyName(part.m_szName, sizeof part.m_szName, name);
    copyName(part.m_szAbbrev, sizeof part.m_szAbbrev, abbreviation);
    ResetPartMidi(context, kTreeCursor);
    inheritPageFormat(context);
    return 1;
}

int InsertPage(ScoreHeader*, ScoreContext* context, int where)
{
    if (!InsertTreeNode(context, CD_PAGE, where, sizeof(ScorePage)))
        return 0;
    // InitStaveStream places a stave's edges by the page's own format, so the format has to be in
    // place before staves are added.
    inheritPageFormat(context);
    return 1;
}

int InsertSystem(ScoreHeader*, ScoreContext* context, int where, const SRect& rect)
{
    if (!InsertTreeNode(context, CD_SYSTEM, where, sizeof(ScoreSystem)))
        return 0;
    ScoreSystem& system = *context->m_aCursors[kTreeCursor].m_pSystem;
    system.m_rcSystem = rect;
    // The new system follows the score part's master table; it has no staves
    // yet, so there is nothing to bring in step with the table.
    system.m_StaffTable = context->m_aCursors[kTreeCursor].m_pScorePart->m_Master;
    return 1;
}

int InsertStave(ScoreContext* context, int where, const SRect& rect)
{
    if (!InsertTreeNode(context, CD_STAVE, where, kNewStaveBlockSize))
        return 0;
    StaveHeader* stave = GetStaveHeader(context, kTreeCursor);
    // InitStaveStream works out the text table's place and the free space from m_nSize, so the
    // size must be set before the call. Its result needs no test, as the stave has just been
    // selected.
    stave->m_nSize = kNewStaveBlockSize;
    stave->m_rcStaff = rect;
    InitStaveStream(context);
    return 1;
}

int InitStaveStream(ScoreContext* context)
{
    ScoreCursor* c = GetScoreCursor(context, kTreeCursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return -1;
    StaveHeader* stave = StaveHeaderOf(c->m_pStave);
    std::uint8_t* stream = StaveStreamOf(c->m_pStave);

    // Which stave should carry the band, and what reads it, is not fixed by
    // the format; the new stave carries its own.
    const int band = freeBand(*c->m_pPage);
    // Stored times 1024, which freeBand divides out again: band 2 is kept as 2048. The highest
    // band, 35, gives 35840, which fits 16 bits only unsigned.
    stave->m_nBandCounter = static_cast<std::uint16_t>(band * 1024);
    stave->m_nBandBase = static_cast<std::uint16_t>(band * 1024);

    const PageFormat& format = c->m_pPage->m_Format;
    const int bottom = staffTypeSize(context);
    // The box is one unit wide and lies at the further left of two places. With a resolution unit
    // of 10, a left margin of 100 gives -99 to -98, while a margin of 5 gives -21 to -20.
    writeEdgeRecord(stream, OT_SBEG, std::min(-2 * g_nResUnit - 1, 1 - format.LeftMargin()),
                    std::min(-2 * g_nResUnit, 2 - format.LeftMargin()), bottom);
    // An empty stream: "sbeg" then "send", each one edge record.
    constexpr int kEndAt = sizeof(StaveEdgeRecord);
    static_assert(2 * kEndAt == kEmptyStaveUsed);
    writeEdgeRecord(stream + kEndAt, OT_SEND, format.Width() - 1, format.Width(), bottom);

    const int textTable = kEmptyTextTableLength;
    // Being nonzero, this offset also marks the stave as initialised, so from here on freeBand
    // counts its band as taken.
    stave->m_nLastObject = kEndAt;
    stave->m_nUsed = kEmptyStaveUsed;
    stave->m_nTextTableLength = textTable;
    std::memset(c->m_pStave + stave->m_nSize - textTable, 0, textTable);
    // The text table sits at the very end of the block, so header, used stream, free space and
    // text table together must add up to m_nSize.
    stave->m_nFree =
        static_cast<std::uint16_t>(stave->m_nSize - kStaveHeaderSize - kEmptyStaveUsed - textTable);
    stave->m_nFromAbove = 0;
    stave->m_nFromBelow = 0;

    // Runs after both records are written, because the handles are stored in them and
    // writeEdgeRecord would clear them.
    registerWithMidiLink(context, *reinterpret_cast<StaveEdgeRecord*>(stream),
                         *reinterpret_cast<StaveEdgeRecord*>(stream + kEndAt));

    StaveIterSlot& slot = c->m_aSlots[c->m_anIndex[CD_STAVE]];
    slot.m_nObject = kEmptyStaveUsed;
    slot.m_pObject = stream + kEmptyStaveUsed;
    return kEmptyStaveUsed;
}
