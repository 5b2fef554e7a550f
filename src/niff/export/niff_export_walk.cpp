// The data section: the pages, systems and staves of a score part with
// their headers, and the full staff set of the variant that writes every
// staff of the master table in every system.

#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"

#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff/niff_staff_groups.h"
#include "store/page_format.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tagged_cursors.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// The distance below a staff when its entry gives none (units).
constexpr int kDefaultStaffGap = 10;
// The height of a staff the score gives none (units).
constexpr int kDefaultStaffHeight = 10;

int gapOf(const StaffEntry& entry)
{
    return entry.m_nGapBelow != 0 ? entry.m_nGapBelow : kDefaultStaffGap;
}

int heightOf(const SRect& rect)
{
    return rect.bottom - rect.top;
}

// The longest name the score keeps (a part's or a score part's own).
constexpr std::size_t kLongestName = 128;

// A height of zero or less counts as missing.
int heightOrDefault(const SRect& rect)
{
    const int height = heightOf(rect);
    return height > 0 ? height : kDefaultStaffHeight;
}

} // namespace

// One system as measured in the first walk over the page and used again when it is written. The
// two vectors run in step, one entry for each present stave.
struct CNiffExport::SystemPlan {
    SRect rect{};
    std::vector<SystemStaff> staves;
    std::vector<std::uint16_t> groupWords;
    // Begins as the height of the system's rectangle; measureFullStaffSet replaces it with a
    // height that makes room for the empty staves.
    int nHeight = 0;
};

// Hands out a reference, so a staff's time runs on from system to system and page to page. All
// indexes outside the table share one spare clock.
NiffStaffClock& CNiffExport::clockOf(int master)
{
    if (master < 0 || master >= int(m_aClocks.size()))
        return m_OutsideClock;
    return m_aClocks[std::size_t(master)];
}

// Same scheme as clockOf: the returned reference can be read or assigned, and indexes outside the
// table share one spare code.
int& CNiffExport::keyCodeOf(int master)
{
    if (master < 0 || master >= int(m_aKeyCodes.size()))
        return m_nOutsideKeyCode;
    return m_aKeyCodes[std::size_t(master)];
}

bool CNiffExport::selectStave(const SystemStaff& staff)
{
    return SelectStave(m_pContext, kNiffWalkCursor, staff.nIndex) != 0;
}

bool CNiffExport::entryHasPart(int master) const
{
    // The bounds are tested before the lookup, so any index may be asked for. A negative entry
    // means that the staff belongs to no part.
    return master >= 0 && master < int(m_aEntryParts.size()) && m_aEntryParts[std::size_t(master)] >= 0;
}

// Moves a copy of the rectangle down by the room given to empty staves so far; left and right stay
// as they are.
SRect CNiffExport::shifted(SRect rect) const
{
    rect.top = static_cast<std::int16_t>(rect.top + m_nShift);
    rect.bottom = static_cast<std::int16_t>(rect.bottom + m_nShift);
    return rect;
}

// Goes over each page twice: first to select and measure its systems, then, with the page header
// written, to write them. The selections on the walk cursor matter, since most calls here read
// whatever is selected.
bool CNiffExport::exportScorePartPages(int scorePart, bool several)
{
    if (SelectScorePart(m_pContext, kNiffWalkCursor, scorePart) == 0)
        return false;
    // Clocks, key codes and the tempo flag start afresh for each score part but carry on over its
    // pages.
    m_aClocks.fill(NiffStaffClock{});
    m_OutsideClock = NiffStaffClock{};
    m_aKeyCodes.fill(0);
    m_nOutsideKeyCode = 0;
    m_bTempoWritten = false;
    const SystemStaffTable* master = m_Score.GetMasterStaffTable(kNiffWalkCursor);
    // The clamp holds the count within kMaxStaves, and a score without a master table counts as
    // having no staves.
    m_nMasterCount = master != nullptr ? std::clamp<int>(master->m_nCount, 0, kMaxStaves) : 0;
    if (!m_Variant.bSplitParts) {
        m_aEntryParts.assign(std::size_t(m_nMasterCount), -1);
        for (int m = 0; m < m_nMasterCount; ++m)
            m_aEntryParts[std::size_t(m)] = partNumberOfStave(m, master->m_aEntries[m]);
    }
    // The first page of a score part names it, and just when several are exported; after that page
    // the tag is set to -1.
    int pageTag = several ? scorePart : -1;
    const int pages = GetPageCount(m_pContext, kNiffWalkCursor);
    for (int page = 0; page < pages; ++page) {
        if (SelectPage(m_pContext, kNiffWalkCursor, page) == 0)
            return false;
        // Every system's staves first: the full staff set measures them all
        // before the page header gives the page's height.
        std::vector<SystemPlan> systems;
        const int systemCount = GetSystemCount(m_pContext, kNiffWalkCursor);
        // m_nShift is used twice per page. Here it adds up the extra height of the whole page for
        // the header; after writePage it starts again from 0 and grows as staves are placed.
        m_nShift = 0;
        for (int system = 0; system < systemCount; ++system) {
            if (SelectSystem(m_pContext, kNiffWalkCursor, system) == 0)
                return false;
            SystemPlan& plan = systems.emplace_back();
            m_Score.GetSystemRect(kNiffWalkCursor, plan.rect);
            plan.nHeight = heightOf(plan.rect);
            const SystemStaffTable* table = GetLevelStaffTable(m_pContext, kNiffWalkCursor);
            const int count = GetStaveCount(m_pContext, kNiffWalkCursor);
            for (int k = 0; k < count; ++k) {
                SystemStaff staff;
                staff.nIndex = k;
                // A stave beyond the end of the system's table keeps a default entry.
                if (table != nullptr && k < table->m_nCount)
                    staff.entry = table->m_aEntries[k];
                staff.nMaster = staff.entry.m_bPart;
                if (SelectStave(m_pContext, kNiffWalkCursor, k) == 0)
                    return false;
                m_Score.GetStaveRect(kNiffWalkCursor, staff.rect);
                plan.staves.push_back(staff);
                plan.groupWords.push_back(staff.entry.m_wGroupBits);
            }
            if (m_Variant.bFullStaffSet)
                measureFullStaffSet(plan);
        }
        if (!writePage(pageTag, scorePart))
            return false;
        pageTag = -1;
        m_nShift = 0;
        for (std::size_t system = 0; system < systems.size(); ++system) {
            m_PartMap.ResetPartCounters();
            // Measuring left the page's last system selected, so each one has to be selected again
            // before it is written.
            if (SelectSystem(m_pContext, kNiffWalkCursor, int(system)) == 0 ||
                !writeSystem(systems[system]) ||
                !writeSystemStaves(systems[system], page == 0 && system == 0))
                return false;
        }
    }
    return true;
}

// Works out how much the missing staves add to a system. With present staves for entries 0 and 3,
// each 40 high with a gap of 10, and entries 1 and 2 belonging to parts, the shift grows by 100
// and the height becomes 200. The steps must match those in writeSystemStaves, or the page height
// and the staff positions drift apart.
void CNiffExport::measureFullStaffSet(SystemPlan& plan)
{
    int height = 0;
    int next = 0;
    for (const SystemStaff& staff : plan.staves) {
        const int step = heightOf(staff.rect) + gapOf(staff.entry);
        // The lower of the two limits keeps the loop inside the master table when a stave's entry
        // number lies beyond it.
        for (; next < std::min(staff.nMaster, m_nMasterCount); ++next)
            if (entryHasPart(next)) {
                m_nShift += step;
                height += step;
            }
        // Never moves back, so staves out of order or with the same number do not count a missing
        // entry twice.
        next = std::max(next, staff.nMaster + 1);
        height += step;
    }
    if (!plan.staves.empty() && next < m_nMasterCount) {
        int above = int(plan.staves.size()) - 1;
        m_nShift += 2 * heightOf(plan.staves[std::size_t(above)].rect);
        for (; next < m_nMasterCount; ++next)
            if (entryHasPart(next)) {
                // Each further missing staff takes its height from one present stave higher up,
                // stopping at the top one. With three present staves the indexes used are 1, 0, 0.
                above = std::max(above - 1, 0);
                const int twice = 2 * heightOrDefault(plan.staves[std::size_t(above)].rect);
                m_nShift += twice;
                height += twice;
            }
    }
    plan.nHeight = height;
}

// Writes the system's staves from top to bottom. In the full staff set, each entry that has a part
// but no stave here gets an empty staff in its place.
bool CNiffExport::writeSystemStaves(const SystemPlan& plan, bool firstSystem)
{
    m_nWrittenInSystem = 0;
    m_nSystemStaves = m_Variant.bFullStaffSet ? m_nMasterCount : int(plan.staves.size());
    int next = 0;
    for (const SystemStaff& staff : plan.staves) {
        const bool first = firstSystem && staff.nIndex == 0;
        if (m_Variant.bFullStaffSet) {
            for (; next < std::min(staff.nMaster, m_nMasterCount); ++next)
                if (entryHasPart(next)) {
                    // The empty staff takes the place of the present stave below it, and the shift
                    // then pushes that one down. With a top of 100, a height of 40 and a gap of
                    // 10, two empty staves land at 100 and 150 and the present one at 200.
                    if (!writeEmptyStaff(next, shifted(staff.rect), staff, first))
                        return false;
                    m_nShift += heightOf(staff.rect) + gapOf(staff.entry);
                }
            next = std::max(next, staff.nMaster + 1);
        }
        // Set after the loop above, because writeEmptyStaff points m_pClock at the missing staff's
        // clock.
        m_pClock = &clockOf(staff.nMaster);
        // Selection comes first, as writeStaffObjects reads the selected stave, and the header
        // comes before the objects.
        if (!selectStave(staff) || !writeStaff(staff, first) ||
            !writeStaffObjects(staff, false, m_nWrittenInSystem == 0))
            return false;
        // Counted after the staff is written, so that during its pass 0 means that no staff came
        // before it.
        ++m_nWrittenInSystem;
    }
    if (!m_Variant.bFullStaffSet || plan.staves.empty() || next >= m_nMasterCount)
        return true;
    int above = int(plan.staves.size()) - 1;
    m_nShift += 2 * heightOf(plan.staves[std::size_t(above)].rect);
    for (; next < m_nMasterCount; ++next) {
        if (!entryHasPart(next))
            continue;
        above = std::max(above - 1, 0);
        const SystemStaff& staff = plan.staves[std::size_t(above)];
        const int height = heightOrDefault(staff.rect);
        // Half of the room is added before the staff and half after it. For a height of 40 the
        // shift grows by 40, the staff is written, and it grows by 40 again, matching the 80
        // measured earlier.
        m_nShift += height;
        if (!writeEmptyStaff(next, shifted(staff.rect), staff, firstSystem && staff.nIndex == 0))
            return false;
        m_nShift += height;
    }
    return true;
}

// pageTag decides whether the score part is named on this page: a negative value ends the header
// after width and height. Without a page format the width counts as 0, and the height as the shift
// alone.
bool CNiffExport::writePage(int pageTag, int scorePart)
{
    CNiffListChunk* page = m_pForm->AddPage();
    CNiffPageHeader* header = page != nullptr ? m_pForm->NewPageHeader(page) : nullptr;
    if (header == nullptr)
        return false;
    const PageFormat* format = GetEffectivePageFormat(m_pContext, kNiffWalkCursor);
    const int width = format != nullptr ? format->Width() : 0;
    const int height = format != nullptr ? format->Height() : 0;
    CNiffTagOf<2>* widthTag = m_pForm->AddWidth(header);
    CNiffTagOf<2>* heightTag = widthTag != nullptr ? m_pForm->AddHeight(header) : nullptr;
    if (heightTag == nullptr)
        return false;
    widthTag->SetShort(width);
    // m_nShift still holds the sum for all the page's systems here, so the page grows by the room
    // its empty staves need.
    heightTag->SetShort(height + m_nShift);
    if (pageTag < 0)
        return true;
    const char* name = GetScorePartName(m_pContext, kNiffWalkCursor);
    // A missing or empty name gives the offset -1 and adds no string.
    const std::int32_t offset =
        name != nullptr && *name != '\0' ? addString(NiffScoreText(name, kLongestName)) : -1;
    if (m_pForm->HasError())
        return false;
    if (m_Variant.bLongOffsets) {
        CNiffTagOf<6>* tag = m_pForm->AddScorePartInfoLong(header);
        if (tag == nullptr)
            return false;
        // The long form holds the number in two bytes followed by a four-byte offset; the short
        // form below stores both as two-byte values.
        tag->SetShortAt(0, scorePart);
        tag->SetOffsetAt(2, 4, offset);
        return true;
    }
    CNiffTagOf<4>* tag = m_pForm->AddScorePartInfo(header);
    if (tag == nullptr)
        return false;
    tag->SetShorts(scorePart, offset);
    return true;
}

bool CNiffExport::writeSystem(const SystemPlan& plan)
{
    CNiffListChunk* system = m_pForm->AddSystem();
    CNiffSystemHeader* header = system != nullptr ? m_pForm->NewSystemHeader(system) : nullptr;
    if (header == nullptr)
        return false;
    CNiffTagOf<4>* place = m_pForm->AddAbsolutePlacement(header);
    CNiffTagOf<2>* width = place != nullptr ? m_pForm->AddWidth(header) : nullptr;
    CNiffTagOf<2>* height = width != nullptr ? m_pForm->AddHeight(header) : nullptr;
    // Each tag is asked for only when the one before it was made, so testing the last pointer
    // covers them all. writePage and writeStaffHeader use the same chain.
    if (height == nullptr)
        return false;
    place->SetShorts(plan.rect.left, plan.rect.top + m_nShift);
    width->SetShort(plan.rect.right - plan.rect.left);
    height->SetShort(plan.nHeight);
    // The group words cover the present staves alone, so the full staff set goes without staff
    // groups.
    if (m_Variant.bFullStaffSet)
        return true;
    return WriteStaffGroups(*m_pForm, system, plan.groupWords);
}

// Expects a rectangle that is already shifted. Returns null on failure; both callers use the
// result for that test alone.
CNiffDataChunk* CNiffExport::writeStaffHeader(const SRect& rect, int master, int part)
{
    CNiffListChunk* staff = m_pForm->AddStaff();
    CNiffStaffHeader* header = staff != nullptr ? m_pForm->NewStaffHeader(staff) : nullptr;
    if (header == nullptr)
        return nullptr;
    CNiffTagOf<4>* anchor = m_pForm->AddAnchorOverride(header);
    CNiffTagOf<4>* place = anchor != nullptr ? m_pForm->AddAbsolutePlacement(header) : nullptr;
    CNiffTagOf<2>* width = place != nullptr ? m_pForm->AddWidth(header) : nullptr;
    CNiffTagOf<2>* height = width != nullptr ? m_pForm->AddHeight(header) : nullptr;
    CNiffTagOf<2>* partId = height != nullptr ? m_pForm->AddPartId(header) : nullptr;
    CNiffTagOf<2>* id = partId != nullptr ? m_pForm->AddId(header) : nullptr;
    if (id == nullptr)
        return nullptr;
    // Names the page header as the anchor, so the position below is counted on the page and not
    // within the system.
    anchor->SetFourCC(NiffFourCC("pghd"));
    place->SetShorts(rect.left, rect.top);
    width->SetShort(rect.right - rect.left);
    height->SetShort(rect.bottom - rect.top);
    // No part is written as -1. With split parts the number goes through the part map, otherwise
    // it is written as it stands.
    partId->SetShort(part < 0 ? -1 : m_Variant.bSplitParts ? m_PartMap.MapPartId(part) : part);
    id->SetShort(master);
    return header;
}

// Writes the header and the name of a present staff, and the starting tempo when it is the first
// staff of the score part.
bool CNiffExport::writeStaff(const SystemStaff& staff, bool firstOfScorePart)
{
    const int part = entryHasPart(staff.nMaster) ? m_aEntryParts[std::size_t(staff.nMaster)]
                                                  : partNumberOfStave(staff.nMaster, staff.entry);
    if (writeStaffHeader(shifted(staff.rect), staff.nMaster, part) == nullptr)
        return false;
    const char* name = nullptr;
    GetPartNames(m_pContext, kNiffWalkCursor, staff.nMaster, &name, nullptr);
    // A staff without a name still gets a text chunk, with an empty string in the table.
    const std::int32_t offset = addString(name != nullptr ? NiffScoreText(name, kLongestName) : std::string());
    if (m_pForm->HasError())
        return false;
    CNiffDataChunk* text = nullptr;
    if (m_Variant.bLongOffsets) {
        auto* chunk = m_pForm->NewTextLong(nullptr);
        if (chunk != nullptr)
            chunk->SetText(offset);
        text = chunk;
    } else {
        auto* chunk = m_pForm->NewText(nullptr);
        if (chunk != nullptr)
            chunk->SetText(offset);
        text = chunk;
    }
    if (text == nullptr || m_pForm->AddStaffName(text) == nullptr)
        return false;
    // A negative tempo means there is none to write. The flag is already set when an empty staff
    // above this one has written it.
    if (!firstOfScorePart || m_pContext->m_nTempo < 0 || m_bTempoWritten)
        return true;
    m_bTempoWritten = true;
    return writeStartingTempo();
}

bool CNiffExport::writeStartingTempo()
{
    CTempoMarkCursor mark;
    // The cursor stands on its own here and serves just to turn the stored tempo and beat unit
    // into a beat count and a note ratio.
    if (!mark.CreateDetached())
        return false;
    const int beatsPerMinute = mark.SetQuarterTempo(m_pContext->m_nTempo, m_pContext->m_nBeatUnit);
    int num = 1;
    int den = 4;
    mark.GetNoteRatio(num, den);
    const auto fill = [&](auto* chunk) {
        if (chunk == nullptr)
            return false;
        // An offset of -1 leaves the mark without text.
        chunk->SetText(-1);
        chunk->SetBeatsPerMinute(beatsPerMinute);
        return chunk->SetBeatUnit(std::uint32_t(num), std::uint32_t(den));
    };
    return m_Variant.bLongOffsets ? fill(m_pForm->NewTempoMarkingLong(nullptr))
                                  : fill(m_pForm->NewTempoMarking(nullptr));
}

// The header belongs to the missing entry, while the barlines come from the present stave passed
// in. The entry must have a part, since its number indexes m_aEntryParts directly; both calls test
// that with entryHasPart first.
bool CNiffExport::writeEmptyStaff(int master, const SRect& rect, const SystemStaff& present,
                                  bool firstOfScorePart)
{
    // The missing staff keeps a clock of its own, so its measure times run on separately from
    // those of the stave whose barlines it borrows.
    m_pClock = &clockOf(master);
    const int part = m_aEntryParts[std::size_t(master)];
    if (writeStaffHeader(rect, master, part) == nullptr)
        return false;
    // Every empty staff before the score part's first present one carries
    // the starting tempo; that present staff then carries none.
    if (firstOfScorePart && m_pContext->m_nTempo >= 0) {
        m_bTempoWritten = true;
        if (!writeStartingTempo())
            return false;
    }
    // Read before the counter goes up, so that an empty staff at the top of the system writes the
    // endings.
    const bool firstOfSystem = m_nWrittenInSystem == 0;
    ++m_nWrittenInSystem;
    // The present stave must be selected for its records to be walked; for staves below the last
    // present one, it is not the one selected last.
    return selectStave(present) && writeStaffObjects(present, true, firstOfSystem);
}

std::int32_t CNiffExport::addString(const std::string& text)
{
    return m_pStrings->AddString(text, m_Variant.bLongOffsets);
}
