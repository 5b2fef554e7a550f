// The frame of the imported score: one score page per NIFF page with its
// page format and margins, one system per NIFF system with its staff table,
// one stave per NIFF staff with its staff type, and each page stacked anew
// from its staff types and gaps.

#include "niff/import/niff_import.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/tree_insert.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <climits>

namespace
{

// Page-format words the import sets: paper kind, the two page-setup values
// and the fifth word.
constexpr std::uint16_t kPaperWord = 4;
constexpr std::uint16_t kSetupWord2 = 0;
constexpr std::uint16_t kSetupWord3 = 3;
constexpr std::uint16_t kSetupWord5 = 4;
// Standard units of "nnfo".
constexpr int kInches = 1;
constexpr int kCentimetres = 2;
constexpr int kPoints = 3;
// Units per inch from units per centimetre (x 2.54), and points per inch.
constexpr double kCentimetresPerInch = 2.54;
constexpr int kPointsPerInch = 72;
// The resolution a page gets when PageRatio answers with anything but 1:1, that is, when its
// coordinates are rescaled.
constexpr int kImportedResolution = 300;
// A stave keeps the staff type whose height is within 5 % of its own.
constexpr double kTypeTolerance = 0.05;
// UnselectToLevel: below the page (the page selected alone).
constexpr int kPageLevel = 64;
constexpr int kSystemLevel = 128;

SRect scaledRect(const NiffRatio& ratio, const NiffRect& rect)
{
    return ratio.Scale(rect);
}

} // namespace

// Appends a score page for the NIFF page at the cursor and returns the ratio for its coordinates.
// The format and ratio are also kept in members, which StartSystem, AddStave and FinishPage rely
// on, so this comes first for each page.
NiffRatio CNiffImport::StartPage(int cursor)
{
    CScore& score = *m_pScore;
    ScoreContext* context = score.GetContext();
    const bool first = score.GetPageCount(0) == 0;
    score.UnselectToLevel(0, kPageLevel);
    if (!::InsertPage(score.GetHeader(), context, first ? 0 : kSelectNext))
        return {};
    // Words not set below carry over from the format in effect, or from a default one if there is
    // none.
    const PageFormat* inherited = GetEffectivePageFormat(context, 0);
    PageFormat format = inherited != nullptr ? *inherited : PageFormat{};
    format.m_awWords[0] = 1;
    format.m_awWords[1] = kPaperWord;
    format.m_awWords[2] = kSetupWord2;
    format.m_awWords[3] = kSetupWord3;
    format.m_awWords[5] = kSetupWord5;
    const int factor = m_File.UnitsFactor();
    // Brings the file's units to units per inch. A factor of 118 per centimetre gives 299.72, cut
    // to 299; a factor of 1 per point gives 72. Without a known unit the inherited resolution
    // stands.
    switch (m_File.StandardUnits()) {
    case kInches:
        format.SetResolution(factor);
        break;
    case kCentimetres:
        format.SetResolution(int(factor * kCentimetresPerInch));
        break;
    case kPoints:
        format.SetResolution(factor * kPointsPerInch);
        break;
    default:
        break;
    }
    // The ratio has to be taken from the file's own resolution before that is replaced by the
    // imported one; afterwards the original scale is gone from the format.
    const NiffRatio ratio = PageRatio(format.Resolution());
    if (ratio.nNumerator != 1 || ratio.nDenominator != 1)
        format.SetResolution(kImportedResolution);
    const auto [width, height] = m_File.GetPageSize(cursor);
    // At least a unit each way, however small the file's units: a page of
    // no size could not be read back once the score is saved.
    format.SetSize(ScoreCoordinate(std::max<std::int64_t>(ratio.Scale(width), 1)),
                   ScoreCoordinate(std::max<std::int64_t>(ratio.Scale(height), 1)));
    ImportPageMargins(cursor, ratio, format);
    if (ScorePage* page = score.GetPageNode(0))
        page->m_Format = format;
    // The score's own format is filled in only while it has no resolution, so later pages do not
    // replace it.
    if (context->m_Format.Resolution() == 0)
        context->m_Format = format;
    m_PageFormat = format;
    m_PageRatio = ratio;
    return ratio;
}

void CNiffImport::ImportPageMargins(int cursor, const NiffRatio& ratio, PageFormat& format)
{
    // Walks the systems on a cursor of its own, so the caller's position is untouched. If none is
    // free, the format keeps the margins it inherited.
    const int walk = m_File.CloneCursor(cursor);
    if (walk < 0)
        return;
    std::int64_t top = 0;
    // INT_MAX stands for "no system seen" and is turned into margins of 0 after the loop.
    std::int64_t left = INT_MAX;
    std::int64_t right = INT_MAX;
    const std::int64_t pageWidth = m_File.GetPageSize(walk).first;
    for (int system = m_File.SelectSystem(walk, 0); system >= 0;
         system = m_File.SelectSystem(walk, -2)) {
        const NiffRect rect = m_File.GetSystemRect(walk);
        if (system == 0)
            top = rect.top;
        left = std::min<std::int64_t>(left, rect.left);
        // The smallest distances over all systems win, so the margins hold the widest system and
        // the others get indents.
        right = std::min<std::int64_t>(right, pageWidth - rect.right);
    }
    m_File.CloseCursor(walk);
    if (left == INT_MAX)
        left = right = 0;
    format.m_awWords[8] = std::uint16_t(ScoreCoordinate(ratio.Scale(top)));
    format.m_awWords[9] = 0;
    // The left margin is held to the right one at most: distances of 150 left and 100 right store
    // 100 for both, and StartSystem records the remaining 50 as the system's left indent.
    format.m_awWords[10] = std::uint16_t(ScoreCoordinate(ratio.Scale(std::min(left, right))));
    format.m_awWords[11] = std::uint16_t(ScoreCoordinate(ratio.Scale(right)));
}

// Adds the system and resets its staff table, which AddStave then fills entry by entry. It needs
// the margins StartPage stored.
void CNiffImport::StartSystem(int cursor, const NiffRatio& ratio)
{
    CScore& score = *m_pScore;
    const bool first = m_File.GetSystemIndex(cursor) == 0;
    if (!first)
        score.UnselectToLevel(0, kSystemLevel);
    const SRect rect = scaledRect(ratio, m_File.GetSystemRect(cursor));
    if (!score.InsertSystem(first ? 0 : kSelectNext, &rect))
        return;
    if (SystemStaffTable* table = score.GetStaffTable(0)) {
        *table = SystemStaffTable{};
        table->m_nDefined = 1;
        // Indents are counted inward from the margins. With a page width of 2000, a right margin
        // of 100 and a system ending at 1850, the right indent is 50. FinishPage reverses this sum
        // to find the edges again.
        table->m_nLeftIndent = ScoreCoordinate(rect.left - m_PageFormat.LeftMargin());
        table->m_nRightIndent =
            ScoreCoordinate(m_PageFormat.Width() - m_PageFormat.RightMargin() - rect.right);
    }
}

// Returns the index of a staff type for a height. The nearest type with kStaffLines lines is kept
// if it is close enough: for a size of 100, a height of 104 keeps it and 106 adds a new type.
int CNiffImport::staffTypeFor(int height)
{
    StaffTypeTable& types = m_pScore->GetContext()->m_StaffTypes;
    int nearest = -1;
    for (int t = 0; t < std::clamp<int>(types.m_nCount, 0, kMaxStaffTypes); ++t) {
        if (types.m_aTypes[t].m_nLineCount != kStaffLines)
            continue;
        if (nearest < 0 || std::abs(types.m_aTypes[t].m_nSize - height) <
                               std::abs(types.m_aTypes[nearest].m_nSize - height))
            nearest = t;
    }
    const bool fits = nearest >= 0 &&
                      height <= (1 + kTypeTolerance) * types.m_aTypes[nearest].m_nSize &&
                      height >= (1 - kTypeTolerance) * types.m_aTypes[nearest].m_nSize;
    // With the table full, the nearest type serves even outside the tolerance. If no type has the
    // right line count the result is -1, which AddStave stores as type 0.
    if (!fits && types.m_nCount < kMaxStaffTypes) {
        nearest = types.m_nCount++;
        types.m_aTypes[nearest] = StaffType{kStaffLines, static_cast<std::int16_t>(height), 0};
    }
    return nearest;
}

// Finds the distance to whatever comes next: the following stave of the system, else the top of
// the next system, else the end of the page. For a stave ending at 500 and a next top at 620 it is
// 120.
int CNiffImport::gapBelow(int cursor, const NiffRatio& ratio, const SRect& stave)
{
    const int walk = m_File.CloneCursor(cursor);
    if (walk < 0)
        return 0;
    std::int64_t next = -1;
    if (m_File.SelectStaff(walk, -2) >= 0) {
        // Selecting stave 0 only tests that the next system has one; the distance itself goes to
        // the system's top. A next system without staves counts as none, and the page's end is
        // used.
        next = ratio.Scale(m_File.GetStaffRect(walk).top);
    } else if (m_File.SelectSystem(walk, -2) >= 0 && m_File.SelectStaff(walk, 0) >= 0) {
        next = ratio.Scale(m_File.GetSystemRect(walk).top);
    }
    m_File.CloseCursor(walk);
    // No follower was found. On a page 3000 high, a stave ending at 2800 gets 3000 - 2800 - 1 =
    // 199.
    if (next < 0)
        return ScoreCoordinate(std::int64_t(m_PageFormat.Height()) - stave.bottom - 1);
    return ScoreCoordinate(next - stave.bottom);
}

// Inserts the stave, then records it three times: in its system's table, in the master table, and
// as a part's template.
void CNiffImport::AddStave(int cursor, const NiffRatio& ratio)
{
    CScore& score = *m_pScore;
    const SRect rect = scaledRect(ratio, m_File.GetStaffRect(cursor));
    const int type = staffTypeFor(rect.bottom - rect.top);
    const bool first = m_File.GetStaffIndex(cursor) == 0;
    SRect system{};
    score.GetSystemRect(0, system);
    if (!score.InsertStave(first ? 0 : kSelectNext, &rect))
        return;
    if (StaveHeader* header = score.GetStaveHeader(0)) {
        header->m_nLeftIndent = ScoreCoordinate(rect.left - system.left);
        header->m_nRightIndent = ScoreCoordinate(system.right - rect.right);
    }
    SystemStaffTable* table = score.GetStaffTable(0);
    SystemStaffTable* master = score.GetMasterStaffTable(0);
    if (table == nullptr || master == nullptr)
        return;
    // Held to the last slot, so a full table has its final entry reused instead of being written
    // past its end.
    const int appended = std::clamp<int>(table->m_nCount, 0, kMaxStaves - 1);
    const int number = m_File.GetStaffNumber(cursor);
    // A staff number outside the table names no entry: the appended one.
    const int index = number >= 0 && number < kMaxStaves ? number : appended;
    table->m_nCount = std::int16_t(std::max(appended + 1, index + 1));
    const int partId = m_File.GetStaffPartId(cursor);
    // The part id serves directly as a template index. An id out of range gives the voices
    // template 0, while the part itself is marked with -1.
    const bool knownPart =
        partId >= 0 && partId < GetTemplateCount(score.GetContext()->m_Templates);
    StaffEntry& entry = table->m_aEntries[index];
    entry.m_bPart = std::uint8_t(index);
    entry.m_bStaveSlot = std::uint8_t(index);
    entry.m_bStaffType = std::uint8_t(std::max(type, 0));
    std::fill(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates),
              std::uint8_t(knownPart ? partId : 0));
    entry.m_nGapBelow = std::int16_t(gapBelow(cursor, ratio, rect));
    StaffEntry& kept = master->m_aEntries[index];
    // The earlier gap and `seen` have to be read before the next assignments overwrite the entry
    // and raise the count.
    const std::int16_t earlierGap = kept.m_nGapBelow;
    const bool seen = index < master->m_nCount;
    kept = entry;
    // The master entry takes the newest values but the smallest gap met so far: 120 and then 90
    // leaves 90. An earlier gap of 0 counts as not set and is replaced.
    if (seen && earlierGap != 0)
        kept.m_nGapBelow = std::min(earlierGap, entry.m_nGapBelow);
    master->m_nDefined = 1;
    master->m_nCount = std::int16_t(std::max<int>(master->m_nCount, index + 1));
    if (ScorePart* part = score.GetContext()->m_aCursors[0].m_pScorePart)
        part->m_aParts[index].m_nTemplate = std::int16_t(knownPart ? partId : -1);
}

// Restacks the page once all its staves are in. Only the top of the first system is kept;
// everything below follows from staff type heights and stored gaps, since a stave may have been
// given a type slightly off its own height.
void CNiffImport::FinishPage()
{
    CScore& score = *m_pScore;
    ScoreContext* context = score.GetContext();
    const int systems = score.GetSystemCount(0);
    if (systems <= 0)
        return;
    const int pageWidth = m_PageFormat.Width();
    const int left = m_PageFormat.LeftMargin();
    const int right = m_PageFormat.RightMargin();
    const StaffTypeTable& types = context->m_StaffTypes;
    score.SelectSystem(0, 0);
    SRect firstRect{};
    score.GetSystemRect(0, firstRect);
    std::int64_t y = firstRect.top;
    for (int s = 0; s < systems; ++s) {
        score.SelectSystem(0, s);
        const SystemStaffTable* table = score.GetStaffTable(0);
        if (table == nullptr)
            continue;
        const std::int64_t systemLeft = left + table->m_nLeftIndent;
        const std::int64_t systemRight = pageWidth - right - table->m_nRightIndent;
        const std::int64_t top = y;
        std::int64_t bottom = y;
        const int staves = score.GetStaveCount(0);
        for (int k = 0; k < staves; ++k) {
            score.SelectStave(0, k);
            const StaveHeader* header = score.GetStaveHeader(0);
            const StaffEntry& entry = table->m_aEntries[std::min(k, kMaxStaves - 1)];
            // A type index outside the table counts as height 0 instead of reading past the array.
            const int typeHeight = entry.m_bStaffType < kMaxStaffTypes
                                       ? types.m_aTypes[entry.m_bStaffType].m_nSize
                                       : 0;
            const SRect stave{ScoreCoordinate(systemLeft + (header ? header->m_nLeftIndent : 0)),
                              ScoreCoordinate(y),
                              ScoreCoordinate(systemRight - (header ? header->m_nRightIndent : 0)),
                              ScoreCoordinate(y + typeHeight + 1)};
            score.SetStaveRect(0, stave);
            // The rectangle ends one unit beyond the type height, but that unit is not added to
            // the advance: from 100 with height 120 and gap 80, the stave ends at 221 and the next
            // begins at 300.
            bottom = y + typeHeight + 1;
            // The gap of a system's last stave is added too. It was measured to the next system,
            // so `y` is already that system's top.
            y += typeHeight + entry.m_nGapBelow;
        }
        // The loop above left the cursor on a stave, so the system is selected again before its
        // rectangle is set. Its bottom is that of the last stave, without the gap below.
        score.SelectSystem(0, s);
        score.SetSystemRect(0, SRect{ScoreCoordinate(systemLeft), ScoreCoordinate(top),
                                     ScoreCoordinate(systemRight), ScoreCoordinate(bottom)});
    }
    // The page only grows, never shrinks. `y` includes the gap under the last stave, so that space
    // is kept as well, and the new size goes into both the member and the page.
    if (y > m_PageFormat.Height()) {
        m_PageFormat.SetSize(m_PageFormat.Width(), ScoreCoordinate(y));
        if (ScorePage* page = score.GetPageNode(0))
            page->m_Format = m_PageFormat;
    }
    score.UnselectToLevel(0, kPageLevel);
}
