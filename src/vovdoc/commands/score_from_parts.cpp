/*
 * Builds a score part in the target context out of chosen parts of a source score part. The source
 * is walked by pages and systems through one cursor while matching nodes are inserted through
 * another, each insert being placed relative to the node selected at that moment. A new system
 * first gets staves for the source's whole master table, is filled and has its barlines merged,
 * and then loses the staves of the parts not kept. Until that last step its part bytes follow the
 * source's numbering, which the voice filters and the opening clefs and keys rely on. Measure
 * numbers, signatures and rests are settled once after the pages are built.
 */
#include "vovdoc/commands/score_from_parts.h"

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/measure_numbers.h"
#include "editops/signature_unify.h"
#include "editops/system_barlines.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_block.h"
#include "store/stave_cursors.h"
#include "store/stave_scans.h"
#include "store/tree_delete.h"
#include "store/tree_free.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/commands/score_wide_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The new score is built through cursor 0 of its context.
constexpr int kPartsBuildCursor = 0;
// The source is walked with cursor 3, a copy of its cursor 0's path.
constexpr int kPartsSourceCursor = 3;
// First flag byte of a score part: bit 3, alternating pan, belongs to the
// source's staves and does not carry over.
constexpr std::uint8_t kAlternatingPan = 0x08;

// A part outside the `count` flags counts as not kept, so a stave with such a part byte is dropped
// and the array is not read past its end.
bool kept(const int* keep, int count, int part)
{
    return part >= 0 && part < count && keep[part] != 0;
}

// Settings, tables, page format and titles of the source; no cursor (they
// hold the source's blocks) and no controller data (the source owns it).
void takeSettings(ScoreContext* target, const ScoreContext* source)
{
    target->m_StaffTypes = source->m_StaffTypes;
    target->m_Templates = source->m_Templates;
    target->m_Format = source->m_Format;
    std::memcpy(target->m_szTitle, source->m_szTitle, sizeof target->m_szTitle);
    std::memcpy(target->m_szSubtitle, source->m_szSubtitle, sizeof target->m_szSubtitle);
    target->m_nTempo = source->m_nTempo;
    target->m_nStartMeasure = source->m_nStartMeasure;
    target->m_nBeatUnit = source->m_nBeatUnit;
}

// Appends the score part and gives it the source's node with only the kept
// parts in its master tables.
bool appendScorePart(ScoreHeader* header, ScoreContext* target, const ScorePart& from,
                     const int* keep, int count, OldPartMap& oldParts)
{
    // The new score part goes after the last one: that one has to be selected for kSelectNext to
    // have a place to insert after. An empty target has nothing to select and inserts with 0.
    ResetCursor(target, kPartsBuildCursor);
    const int parts = GetScorePartCount(target);
    int where = 0;
    if (parts > 0 && SelectScorePart(target, kPartsBuildCursor, parts - 1) != 0)
        where = kSelectNext;
    if (InsertScorePart(header, target, where, from.m_szName, from.m_szAbbrev) == 0)
        return false;
    ScorePart& part = *target->m_aCursors[kPartsBuildCursor].m_pScorePart;
    // The assignment brings over the whole node, including the source's page count and page
    // handles. Those blocks belong to the source, so both are cleared below before any page is
    // inserted; the selection bit is taken off as well.
    part = from;
    part.m_bFlags = static_cast<std::uint8_t>(part.m_bFlags & ~(kAlternatingPan | kNodeSelected));
    part.m_nPageCount = 0;
    std::fill(std::begin(part.m_ahPages), std::end(part.m_ahPages), HBLOCK{});
    oldParts.fill(-1);
    int next = 0;
    // Closes the kept parts up to the front. With keep = {1, 0, 1} source part 0 goes to slot 0
    // and part 2 to slot 1, oldParts begins 0, 2, -1 and the master count becomes 2. Reading from
    // `from` and not from the new node keeps the slots already written out of the copy.
    for (int k = 0; k < std::min<int>(from.m_Master.m_nCount, kMaxParts); ++k) {
        if (!kept(keep, count, k))
            continue;
        part.m_Master.m_aEntries[next] = from.m_Master.m_aEntries[k];
        part.m_Master.m_aEntries[next].m_bPart = static_cast<std::uint8_t>(next);
        std::memcpy(&part.m_aParts[next], &from.m_aParts[k], sizeof(PartEntry));
        std::memcpy(part.m_aMidi[next], from.m_aMidi[k], sizeof part.m_aMidi[next]);
        oldParts[static_cast<std::size_t>(next)] = k;
        ++next;
    }
    // The node assignment also filled these slots with the source's entries, so those past the
    // last kept part are blanked.
    for (int b = next; b < kMaxStaves; ++b)
        part.m_Master.m_aEntries[b] = StaffEntry{};
    part.m_Master.m_nCount = static_cast<std::int16_t>(next);
    return true;
}

// The staff entry stave `part` of a new system starts from: the source
// system's own entry for that part, else the source master's.
StaffEntry entryForPart(const SystemStaffTable& system, const SystemStaffTable& master, int part)
{
    // The first matching entry wins. The search is by part byte because a system may lack staves
    // for some parts, so position n in its table need not be part n.
    for (int n = 0; n < std::min<int>(system.m_nCount, kMaxStaves); ++n)
        if (system.m_aEntries[n].m_bPart == part)
            return system.m_aEntries[n];
    // Here `part` is used as an index into the master, so the caller must keep it below
    // kMaxStaves, as makeStaves does.
    StaffEntry entry = master.m_aEntries[part];
    entry.m_bPart = static_cast<std::uint8_t>(part);
    return entry;
}

// A stave of the source system: its part and its whole block.
struct SourceStave {
    int part = 0;
    // The block's full m_nSize bytes, header first, so fillStave can copy them over a new stave as
    // they are.
    std::vector<std::uint8_t> bytes;
    SRect Rect() const
    {
        // The header is copied out because the vector holds plain bytes, not a StaveHeader object.
        StaveHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        return header.m_rcStaff;
    }
};

// Needs a system selected in the source cursor and leaves that cursor at the system with no stave
// selected. Staves are gathered in order and the loop stops at the first that cannot be selected,
// so element n of the result belongs to entry n of the system's staff table; copySystem pairs them
// by that index.
std::vector<SourceStave> readStaves(ScoreContext* source)
{
    std::vector<SourceStave> staves;
    const ScoreSystem& system = *source->m_aCursors[kPartsSourceCursor].m_pSystem;
    UnselectStave(source, kPartsSourceCursor);
    for (int n = 0; n < std::min<int>(system.m_nStaveCount, kMaxStaves); ++n) {
        if (SelectStave(source, kPartsSourceCursor, n) == 0)
            break;
        const std::uint8_t* block = source->m_aCursors[kPartsSourceCursor].m_pStave;
        SourceStave stave;
        stave.part = system.m_StaffTable.m_aEntries[n].m_bPart;
        StaveHeader header;
        std::memcpy(&header, block, sizeof header);
        stave.bytes.assign(block, block + header.m_nSize);
        staves.push_back(std::move(stave));
        UnselectStave(source, kPartsSourceCursor);
    }
    return staves;
}

// One stave per source master part, each at the source stave of its part or,
// without one, below the stave before it; stave i's entry has part byte i.
bool makeStaves(ScoreContext* target, const ScoreSystem& from, const SystemStaffTable& master,
                const std::vector<SourceStave>& staves)
{
    const int parts = std::min<int>(master.m_nCount, kMaxStaves);
    SRect previous{from.m_rcSystem.left, from.m_rcSystem.top, from.m_rcSystem.right,
                   from.m_rcSystem.top};
    if (!staves.empty())
        previous.bottom = static_cast<std::int16_t>(previous.top + staves.front().Rect().bottom -
                                                    staves.front().Rect().top);
    int gap = 0;
    for (int part = 0; part < parts; ++part) {
        const StaffEntry entry = entryForPart(from.m_StaffTable, master, part);
        SRect rect = previous;
        // Places a part without a source stave. If the stave above runs from 1000 to 1080 and its
        // entry has a gap of 120, the new top is 1080 + 120 = 1200 and the bottom 1200 + 1080 -
        // 1000 = 1280.
        if (part > 0) {
            rect.top = static_cast<std::int16_t>(previous.bottom + gap);
            rect.bottom = static_cast<std::int16_t>(rect.top + previous.bottom - previous.top);
        }
        // A source stave of this part overrides the computed place. The loop has no break, so the
        // last one counts if several share the part.
        for (const SourceStave& stave : staves)
            if (stave.part == part)
                rect = stave.Rect();
        UnselectStave(target, kPartsBuildCursor);
        // Inserting with kSelectNext needs the stave before it selected, while the first stave is
        // inserted with none selected.
        if (part > 0 && SelectStave(target, kPartsBuildCursor, part - 1) == 0)
            return false;
        if (InsertStave(target, part == 0 ? 0 : kSelectNext, rect) == 0)
            return false;
        ScoreSystem& system = *target->m_aCursors[kPartsBuildCursor].m_pSystem;
        system.m_StaffTable.m_aEntries[part] = entry;
        system.m_StaffTable.m_aEntries[part].m_bPart = static_cast<std::uint8_t>(part);
        // The count grows with each stave, so the table matches the staves made so far even if a
        // later insert fails.
        system.m_StaffTable.m_nCount = static_cast<std::int16_t>(part + 1);
        previous = rect;
        gap = entry.m_nGapBelow;
    }
    UnselectStave(target, kPartsBuildCursor);
    return true;
}

// The source stave's block and entry go to the new stave of its part, less
// the voices filtered out for that part; the stave is marked as filled.
bool fillStave(ScoreContext* target, const SourceStave& stave, const StaffEntry& entry,
               const PartVoiceFilters& filters)
{
    // The stave is found by using the part as its position, which holds because makeStaves made
    // the staves in part order and dropStaves has not run yet.
    UnselectStave(target, kPartsBuildCursor);
    if (SelectStave(target, kPartsBuildCursor, stave.part) == 0)
        return false;
    ScoreCursor& cursor = target->m_aCursors[kPartsBuildCursor];
    const int size = static_cast<int>(stave.bytes.size());
    // The block must have the source's size before the copy, or the copied bytes would not fit it.
    // A failed resize ends the build.
    if (StaveHeaderOf(cursor.m_pStave)->m_nSize != size &&
        !ResizeSelectedStave(cursor.m_ahBlock[CD_STAVE], size))
        return false;
    // The header is part of the copy, so the new stave also takes the source's rectangle, size and
    // node byte.
    std::memcpy(cursor.m_pStave, stave.bytes.data(), stave.bytes.size());
    cursor.m_pSystem->m_StaffTable.m_aEntries[stave.part] = entry;
    cursor.m_pSystem->m_StaffTable.m_aEntries[stave.part].m_bPart = static_cast<std::uint8_t>(stave.part);
    // The filters are indexed by source part, and stave.part is still in that numbering. A filter
    // with no voice set skips the deletion, as does a context without a host.
    const VoiceFilter& filter = filters[static_cast<std::size_t>(stave.part)];
    if (std::any_of(filter.begin(), filter.end(), [](std::uint8_t on) { return on != 0; }))
        if (IScoreHost* host = FindScoreHostOfContext(target)) {
            // The deletion needs this argument but its value is not used here; measures left empty
            // get their rests at the end of BuildScorePartFromParts.
            bool wholeRest = false;
            DeleteObjectsInStave(host, false, filter, wholeRest);
        }
    // The selection bit serves as the mark for a stave with source content: InsertStartSignatures
    // passes over staves that carry it.
    StaveNodeByte(cursor.m_pStave) |= kNodeSelected;
    return true;
}

// The staves of parts not kept go; the others take their new positions as
// part bytes.
void dropStaves(ScoreHeader* header, ScoreContext* target, const int* keep, int count)
{
    ScoreSystem& system = *target->m_aCursors[kPartsBuildCursor].m_pSystem;
    SystemStaffTable& table = system.m_StaffTable;
    // Runs from the last stave up, so removing stave n does not shift the ones still to be looked
    // at.
    for (int n = std::min<int>(table.m_nCount, kMaxStaves) - 1; n >= 0; --n) {
        if (kept(keep, count, table.m_aEntries[n].m_bPart))
            continue;
        UnselectStave(target, kPartsBuildCursor);
        // If the stave cannot be selected or deleted its table entry stays too, which keeps
        // entries and staves in step.
        if (SelectStave(target, kPartsBuildCursor, n) == 0 || DeleteStave(header, target) == 0)
            continue;
        // Closes the gap in the staff table so that entry n again describes stave n, then blanks
        // the slot freed at the end.
        std::memmove(&table.m_aEntries[n], &table.m_aEntries[n + 1],
                     sizeof(StaffEntry) * static_cast<std::size_t>(kMaxStaves - n - 1));
        table.m_aEntries[kMaxStaves - 1] = StaffEntry{};
        --table.m_nCount;
    }
    // With parts 0 and 2 kept out of four, the remaining bytes 0 and 2 become 0 and 1, the same
    // numbers appendScorePart gave these parts in the new master.
    for (int n = 0; n < table.m_nCount; ++n)
        table.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
    UnselectStave(target, kPartsBuildCursor);
}

// One system of the source (selected in its cursor 3) after the system
// selected in cursor 0 of the new page, or as its first.
bool copySystem(ScoreHeader* header, ScoreContext* target, ScoreContext* source, bool firstSystem,
                bool opening, const int* keep, int count, const PartVoiceFilters& filters,
                bool& barlinesChanged)
{
    // The order matters: staves are made for the whole master, filled, cleared of close barlines,
    // given opening signatures, and then thinned out. Thinning earlier would renumber the part
    // bytes while fillStave and InsertStartSignatures still use them as source parts.
    const ScoreCursor& from = source->m_aCursors[kPartsSourceCursor];
    const ScoreSystem& system = *from.m_pSystem;
    const SystemStaffTable& master = from.m_pScorePart->m_Master;
    const std::vector<SourceStave> staves = readStaves(source);
    if (InsertSystem(header, target, firstSystem ? 0 : kSelectNext, system.m_rcSystem) == 0)
        return false;
    ScoreSystem& node = *target->m_aCursors[kPartsBuildCursor].m_pSystem;
    // The selection bits stay behind, so the new system does not start out as selected or as
    // holding a selection.
    node.m_abKept[0] = static_cast<std::uint8_t>(system.m_abKept[0] & ~(kNodeSelected | kHoldsSelection));
    node.m_abKept[1] = system.m_abKept[1];
    // Just the table's defined count and indents are copied here; its entries and stave count are
    // filled in by makeStaves.
    node.m_StaffTable.m_nDefined = system.m_StaffTable.m_nDefined;
    node.m_StaffTable.m_nLeftIndent = system.m_StaffTable.m_nLeftIndent;
    node.m_StaffTable.m_nRightIndent = system.m_StaffTable.m_nRightIndent;
    if (!makeStaves(target, system, master, staves))
        return false;
    // A source stave whose part lies beyond the master has no stave in the new system and is
    // passed over without failing the build.
    for (std::size_t n = 0; n < staves.size(); ++n)
        if (staves[n].part < node.m_StaffTable.m_nCount &&
            !fillStave(target, staves[n], system.m_StaffTable.m_aEntries[n], filters))
            return false;
    UnselectStave(target, kPartsBuildCursor);
    // The measures are numbered once, when every page is built.
    MergeCloseBarlinesUnnumbered(target, false, barlinesChanged);
    // Only the first system of the first page gets these, on its staves that received no source
    // content.
    if (opening)
        InsertStartSignatures(target, source, kPartsSourceCursor);
    dropStaves(header, target, keep, count);
    return true;
}

// Every page of the source score part, with its systems. False when a page,
// system or stave could not be made.
bool copyPages(ScoreHeader* header, ScoreContext* target, ScoreContext* source, const int* keep,
               int count, const PartVoiceFilters& filters, bool& barlinesChanged)
{
    // The index is noted before the loop, because the cursor is reset for each page and the score
    // part must then be selected again.
    const int part = GetScorePartIndex(source, kPartsSourceCursor);
    const int pages = GetPageCount(source, kPartsSourceCursor);
    for (int page = 0; page < pages; ++page) {
        ResetCursor(source, kPartsSourceCursor);
        if (SelectScorePart(source, kPartsSourceCursor, part) == 0 ||
            SelectPage(source, kPartsSourceCursor, page) == 0)
            return false;
        // Copying the previous page left the target cursor inside that page. It goes back up, then
        // selects the page before the new one so that kSelectNext inserts after it.
        UnselectPage(target, kPartsBuildCursor);
        if (page > 0 && SelectPage(target, kPartsBuildCursor, page - 1) == 0)
            return false;
        if (InsertPage(header, target, page == 0 ? 0 : kSelectNext) == 0)
            return false;
        const ScorePage& from = *source->m_aCursors[kPartsSourceCursor].m_pPage;
        ScorePage& node = *target->m_aCursors[kPartsBuildCursor].m_pPage;
        // The page keeps its flags and its own format but not the selection bits, as the systems
        // do.
        node.m_abKept[0] = static_cast<std::uint8_t>(from.m_abKept[0] & ~(kNodeSelected | kHoldsSelection));
        node.m_abKept[1] = from.m_abKept[1];
        node.m_Format = from.m_Format;
        const int systems = from.m_nSystemCount;
        for (int n = 0; n < systems; ++n) {
            UnselectSystem(source, kPartsSourceCursor);
            if (SelectSystem(source, kPartsSourceCursor, n) == 0)
                return false;
            // As with pages, the system before must be selected for the new one to follow it; the
            // first is inserted with none selected.
            UnselectSystem(target, kPartsBuildCursor);
            if (n > 0 && SelectSystem(target, kPartsBuildCursor, n - 1) == 0)
                return false;
            // Both cursors have to stand right at this point: the source on system n, the target
            // on the page or on the system before. The last test is true for one system per score
            // part.
            if (!copySystem(header, target, source, n == 0, page == 0 && n == 0, keep, count,
                            filters, barlinesChanged))
                return false;
        }
    }
    return true;
}

} // namespace

void InsertStartSignatures(ScoreContext* target, ScoreContext* source, int sourceCursor)
{
    // Clef and key are looked up through the source's host and inserted through the target's
    // context, so without either host, or without a system selected, nothing is done.
    IScoreHost* host = FindScoreHostOfContext(target);
    IScoreHost* from = FindScoreHostOfContext(source);
    if (host == nullptr || from == nullptr || GetCursorLevel(target, kPartsBuildCursor) < SL_SYSTEM)
        return;
    UnselectStave(target, kPartsBuildCursor);
    const int staves = GetStaveCount(target, kPartsBuildCursor);
    for (int n = 0; n < staves; ++n) {
        UnselectStave(target, kPartsBuildCursor);
        if (SelectStave(target, kPartsBuildCursor, n) == 0)
            break;
        const ScoreCursor& cursor = target->m_aCursors[kPartsBuildCursor];
        if ((StaveNodeByte(cursor.m_pStave) & kNodeSelected) != 0)
            continue;
        const int part = cursor.m_pSystem->m_StaffTable.m_aEntries[n].m_bPart;
        const SRect stave = StaveHeaderOf(cursor.m_pStave)->m_rcStaff;
        // Offsets scale with the stave: a height of 80 gives 20, so a stave with its left edge at
        // 500 gets its clef at x 520.
        const int quarter = (stave.bottom - stave.top) / 4;
        const int clef = GetFirstClef(from, sourceCursor, part);
        const int key = GetFirstKeySig(from, sourceCursor, part);
        int keyX = quarter;
        // A negative offset means that no clef was inserted; the key is still tried then.
        const int offset = InsertClefAt(target, SPoint{stave.left + quarter, stave.top}, clef);
        if (offset >= 0) {
            PlaceObjectGlyph(*host, offset, StaveRecord(*host, kPartsBuildCursor, offset)->m_rcBox.left,
                             kPartsBuildCursor);
            // The record is fetched again after the glyph is placed, and the key's x is taken from
            // its box: a box starting at 520 puts the key at 540.
            if (const VovObject* placed = StaveRecord(*host, kPartsBuildCursor, offset))
                keyX = placed->m_rcBox.left + quarter;
        }
        // The sign chooses the kind and the size gives the number: -3 becomes three flats, 2
        // becomes two sharps, and 0 inserts nothing.
        if (key != 0)
            InsertKeySignatureAt(target, keyX, key < 0 ? kKeyFlats : kKeySharps, std::abs(key));
    }
    UnselectStave(target, kPartsBuildCursor);
}

int BuildScorePartFromParts(ScoreHeader* header, ScoreContext* target, ScoreContext* source,
                            const int* keep, int count, const PartVoiceFilters& filters,
                            OldPartMap& oldParts, bool first)
{
    // Cleared ahead of the checks, so the caller also finds -1 throughout after an early return.
    oldParts.fill(-1);
    if (GetCursorLevel(source, kPartsSourceCursor) < SL_SCOREPART)
        return -1;
    CopyCursorPath(source, 0, kPartsSourceCursor);
    // Tested before anything is inserted, so a choice without parts leaves the target as it was.
    if (count <= 0 || keep == nullptr || std::none_of(keep, keep + count, [](int on) { return on != 0; }))
        return 0;
    // Held by scope until the function returns, so it also covers the numbering, signature and
    // rest passes below.
    const CMidiSyncPause syncOff;
    if (first)
        takeSettings(target, source);
    const ScorePart& from = *source->m_aCursors[kPartsSourceCursor].m_pScorePart;
    if (!appendScorePart(header, target, from, keep, count, oldParts))
        return -1;
    bool barlinesChanged = false;
    bool built = false;
    {
        // Every system drops the staves of the parts not kept: whether
        // another version still holds each comes from one count of them all.
        const std::unique_ptr<CSharedStaveUsers> sharedUsers =
            header != nullptr ? std::make_unique<CSharedStaveUsers>(*header) : nullptr;
        // The shared count lives just for this block, since the staves are deleted within
        // copyPages.
        built = copyPages(header, target, source, keep, count, filters, barlinesChanged);
    }
    // The new score part was appended, so it is the last one. The passes from here on also run
    // after a failed copy, on whatever was built.
    const int builtPart = GetScorePartCount(target) - 1;
    RenumberMeasures(target, builtPart);
    // The bar map is rebuilt only if merging close barlines changed some and a MIDI link exists.
    if (IMidiLink* link = GetMidiLink(); link != nullptr && barlinesChanged)
        link->RebuildBarMap(header, target);
    // The copying left cursor 0 deep in the last page, while the unifying and the rests are to
    // work on the new score part.
    ResetCursor(target, kPartsBuildCursor);
    SelectScorePart(target, kPartsBuildCursor, builtPart);
    UnifyKeySignatures(target, 1);
    UnifyTimeSignatures(target, 0);
    InsertEmptyRests(target, 1, InsertWholeRestAt);
    return built ? 1 : -1;
}
