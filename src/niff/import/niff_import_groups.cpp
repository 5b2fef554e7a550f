// The staff groups of the imported score: Brace and Grand Staff groups from
// each system's "grup" list, barline groups from the staves each "barl"
// spans, applied to the master staff table, then normalised and copied to
// every system.

#include "dialogs/staff_groups.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "vovdoc/score_object.h"

namespace
{

// Group bits of a staff entry: in the group, its first staff, its last.
constexpr CNiffImport::GroupBits kBarlineGroup{0x1, 0x2, 0x4};
// The three kinds use separate bits of one word, so a staff entry can stand in a barline, a Brace
// and a Grand Staff group at once.
constexpr CNiffImport::GroupBits kBraceGroup{0x10, 0x20, 0x40};
constexpr CNiffImport::GroupBits kGrandStaffGroup{0x100, 0x200, 0x400};
// "stfg" grouping types.
constexpr int kGrandStaffType = 2;
constexpr int kBraceType = 3;
// "barl": extends to 2 reaches into the next staff.
constexpr int kExtendsIntoNext = 2;

} // namespace

void CNiffImport::importGroupList(int cursor, std::vector<Group>& groups)
{
    const CNiffImage& image = m_File.Image();
    const NiffSystemEntry* system = m_File.CurrentSystem(cursor);
    if (system == nullptr)
        return;
    // The list counts only as the second child of the system's chunk: the inner call finds the
    // first child, the outer one the child after it.
    const NiffChunk list = image.NextChild(system->chunk, image.NextChild(system->chunk, {}));
    if (image.Id(list) != NiffFourCC("LIST") || image.ListType(list) != NiffFourCC("grup"))
        return;
    for (NiffChunk child = image.NextChild(list, {}); !child.IsNone();
         child = image.NextChild(list, child)) {
        if (image.Id(child) != NiffFourCC("stfg"))
            continue;
        const int type = image.DataByte(child, 0);
        // Staff numbers from the file become entry indexes of the master table here. A negative
        // index at either end drops the whole group.
        const int first = m_pScore->GetStaffEntryPart(0, image.DataShort(child, 1));
        const int last = m_pScore->GetStaffEntryPart(0, image.DataShort(child, 3));
        if (first < 0 || last < 0)
            continue;
        if (type == kGrandStaffType)
            groups.push_back({kGrandStaffGroup, first, last});
        else if (type == kBraceType)
            groups.push_back({kBraceGroup, first, last});
    }
}

// Each "barl" chunk adds its span again, so the same span usually comes many times; applyGroup
// leaves the bits unchanged on a repeat.
void CNiffImport::importBarlineSpans(int cursor, std::vector<Group>& groups)
{
    const CNiffImage& image = m_File.Image();
    const int staves =
        m_File.GetStaffCount(m_File.GetPageIndex(cursor), m_File.GetSystemIndex(cursor));
    for (int staff = m_File.SelectStaff(cursor, 0); staff >= 0;
         staff = m_File.SelectStaff(cursor, -2)) {
        for (NiffChunk c = m_File.NextStaffChunk(cursor, 0); !c.IsNone();
             c = m_File.NextStaffChunk(cursor, 1)) {
            if (image.Id(c) != NiffFourCC("barl"))
                continue;
            const int count = image.DataShort(c, 2);
            // The count includes the staff itself: staff 1 with count 3 ends at staff 3. Reaching
            // into the next staff makes that 4, which in a system of 4 staves falls back to 3.
            int end = staff + count - 1;
            if (image.DataByte(c, 1) == kExtendsIntoNext) {
                end = staff + count;
                if (end >= staves)
                    --end;
            }
            const int first = m_pScore->GetStaffEntryPart(0, staff);
            const int last = m_pScore->GetStaffEntryPart(0, end);
            if (first >= 0 && last >= 0)
                groups.push_back({kBarlineGroup, first, last});
        }
    }
}

// Groups of one kind that share a staff grow together. After 0..1, the span 1..2 finds entry 1
// already in a group and clears its last bit, then adds entry 2 as the last, leaving one group
// 0..2. An entry already in a group has bits cleared but gains none, so a span inside a larger one
// changes nothing.
void CNiffImport::applyGroup(const GroupBits& bits, int start, int end)
{
    SystemStaffTable* master = m_pScore->GetMasterStaffTable(0);
    // The indexes go straight into m_aEntries below, so a reversed span or one outside the table
    // is refused before the loop.
    if (master == nullptr || start > end || start < 0 || end >= kMaxStaves)
        return;
    for (int k = start; k <= end; ++k) {
        std::uint16_t& word = master->m_aEntries[k].m_wGroupBits;
        if ((word & bits.wIn) != 0) {
            if (k != start)
                word &= std::uint16_t(~bits.wStart);
            if (k != end)
                word &= std::uint16_t(~bits.wEnd);
        } else {
            word |= bits.wIn;
            if (k == start)
                word |= bits.wStart;
            if (k == end)
                word |= bits.wEnd;
        }
    }
}

void CNiffImport::ImportStaffGroups()
{
    CScore& score = *m_pScore;
    const int cursor = m_File.OpenCursor();
    if (cursor < 0)
        return;
    // The score's cursor 0 and the file cursor move in step, because staff numbers read from the
    // file are resolved through cursor 0. The groups of all systems gather in the one master
    // table.
    for (int page = 0; page < m_File.GetPageCount(); ++page) {
        score.SelectPage(0, page);
        m_File.SelectPage(cursor, page);
        for (int system = 0; system < m_File.GetSystemCount(page); ++system) {
            score.SelectSystem(0, system);
            m_File.SelectSystem(cursor, system);
            std::vector<Group> groups;
            importGroupList(cursor, groups);
            importBarlineSpans(cursor, groups);
            for (const Group& group : groups)
                applyGroup(group.bits, group.nStart, group.nEnd);
        }
    }
    m_File.CloseCursor(cursor);
    // Normalising waits until the last system has been merged, since a later span can still join
    // or lengthen earlier groups.
    if (SystemStaffTable* master = score.GetMasterStaffTable(0))
        NormalizeStaffGroups(*master);
    ApplyStaffGroups(score, 0);
}
