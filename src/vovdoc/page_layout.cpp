// The layout of a score on its pages: the geometry of systems and staves
// from their staff tables and the page format, the reflow of a whole score
// at the end of every structural command, and the indent of first systems.

#include "page_layout.h"

#include "geometry/paper_units.h"
#include "platform/message_box.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_copy.h"
#include "platform/vov_document_block.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"
#include "vovdoc/staff_tables.h"
#include "vovdoc/stave_respacing.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// The layout builds into this score's cursor 0 and reads the source through
// its work cursor.
constexpr int kLayoutTarget = 0;
constexpr int kLayoutSource = kWorkCursor;

// Page format words of the margins and the resolution.
constexpr int kFormatResolution = 4;
constexpr int kFormatTop = 8;
constexpr int kFormatBottom = 9;
constexpr int kDefaultMargin = 100;

// Reads the word as signed, although the writers in this code store through an unsigned cast: a
// stored 65526 comes back as -10, so a value below zero survives the round trip.
int formatWord(const PageFormat& format, int word)
{
    return static_cast<std::int16_t>(format.m_awWords[word]);
}

// A type outside the table has size 0. ComputeSystemRect counts on this when it passes -1 for a
// table without entries.
int staffTypeSize(const StaffTypeTable& types, int type)
{
    return type >= 0 && type < types.m_nCount && type < kMaxStaffTypes ? types.m_aTypes[type].m_nSize
                                                                         : 0;
}

// The page format of the page selected in the cursor, made its own (a copy
// of the one it inherits) so that a change stays on that page.
PageFormat* ownPageFormat(ScoreContext* context, int cursor)
{
    ScorePage* page = context->m_aCursors[cursor].m_pPage;
    if (page == nullptr)
        return nullptr;
    // The inherited format has to be looked up before word 0 is set on the page's own record. Word
    // 0 is set even when nothing was inherited.
    if (!page->m_Format.IsDefined()) {
        const PageFormat* inherited = GetEffectivePageFormat(context, cursor);
        if (inherited != nullptr)
            page->m_Format = *inherited;
        page->m_Format.m_awWords[0] = 1;
    }
    return &page->m_Format;
}

// Gives the distance from the left margin to the system's left edge in inches, at the resolution
// of the page's format. With a margin of 100 and a left edge of 250 at 300 dots per inch, that is
// 150 dots or 0.5. A missing system or format gives 0.0.
double indentOf(ScoreContext* context, int cursor)
{
    const SRect* rect = GetSystemRect(context, cursor);
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    if (rect == nullptr || format == nullptr)
        return 0.0;
    return ConvertUnits(rect->left - format->LeftMargin(), kUnitDots, kUnitInches,
                        formatWord(*format, kFormatResolution));
}

// Where the reflow stands in the score it builds.
struct LayoutState {
    ScoreContext* target;
    ScoreContext* source;
    ImagePageRecord* record;
    bool hasImages;
};

// The rule that keeps room for the scanned image of a page whose system a
// command inserted or removed.
void applyImagePageRule(const LayoutState& state)
{
    // A target that is still -1, a score part without page images or any other score part leaves
    // the page as it is.
    ImagePageRecord* record = state.record;
    if (record == nullptr || !record->IsEnabled() || record->m_nTargetScorePart < 0 ||
        record->m_nTargetSystem < 0 || !state.hasImages ||
        record->m_nScorePart != record->m_nTargetScorePart)
        return;
    ScoreCursor& cursor = state.target->m_aCursors[kLayoutTarget];
    PageFormat* format = ownPageFormat(state.target, kLayoutTarget);
    if (format == nullptr)
        return;
    // The caller has already counted the system it is about to place, so this compares the system
    // that opens the page. If it is the target, the top margin becomes four times the size of
    // staff type 0: a size of 30 gives 120.
    if (record->m_nSystem == record->m_nTargetSystem) {
        format->m_awWords[kFormatTop] =
            static_cast<std::uint16_t>(4 * staffTypeSize(state.target->m_StaffTypes, 0));
        cursor.m_pPage->m_szName[0] = '\0';
        cursor.m_pPage->m_wTag = 0;
    } else if (record->m_nSystem == record->m_nTargetSystem + 1 && record->m_nTopMargin != -1) {
        // The page opened by the system after the target takes the top margin stored in the
        // record, unless that is -1.
        format->m_awWords[kFormatTop] = static_cast<std::uint16_t>(record->m_nTopMargin);
    }
}

// A system whose staff table lacks an entry for some of its staves (a damaged
// or hand-made file) cannot be measured from the table.
bool tableCoversStaves(ScoreContext* source, const SystemStaffTable* table)
{
    // A missing table counts as not covering. A table with more entries than there are staves does
    // cover them.
    return table != nullptr && table->m_nCount >= ::GetStaveCount(source, kLayoutSource);
}

// Such a system moves to `top` whole, its staves keeping their sizes and
// places within it, so that a reflow loses none of them; it reaches down to
// its lowest stave. Below it stays its last stave's height, as a staff's
// size stays below a measured system; returns that end.
int placeSystemWhole(ScoreContext* source, const SRect& sourceRect, int top, SRect& out)
{
    // Works in source coordinates until the end. For a system from 200 to 400 whose lowest stave
    // ends at 460, placed at 100, the new bottom is 100 + 460 - 200 = 360. If the last stave is 30
    // high, the result is 390.
    int bottom = sourceRect.bottom;
    int room = 0;
    for (int stave = 0; ::SelectStave(source, kLayoutSource, stave); ++stave) {
        const SRect* rect = ::GetStaveRect(source, kLayoutSource);
        bottom = std::max<int>(bottom, rect->bottom);
        room = rect->bottom - rect->top;
        UnselectStave(source, kLayoutSource);
    }
    SetSRect(out, sourceRect.left, top, sourceRect.right, top + bottom - sourceRect.top);
    return out.bottom + room;
}

} // namespace

int ConfirmPageEnlarge(int page)
{
    platform::Message message;
    message.textId = IDS_PAGE_ENLARGE;
    message.captionId = IDS_PROGRAM_TITLE;
    message.buttons = platform::MsgButtons::OkCancel;
    message.icon = platform::MsgIcon::Warning;
    message.args = {std::to_string(page)};
    // Any answer other than OK counts as a refusal, which makes LayoutPages stop and return 0.
    return platform::ShowMessage(message) == platform::MsgAnswer::Ok ? 1 : 0;
}

// The program's page defaults, bytes 18 to 27 of the "VOVDocument" block,
// in the order of the format's words 1 to 7:
//   18 byte  paper kind        -> word 1
//   19 byte  orientation       -> word 2
//   20 byte  unit              -> word 3
//   22 word  resolution (dpi)  -> word 4
//   21 byte  page-setup value  -> word 5
//   24 word  page width        -> word 6
//   26 word  page height       -> word 7
void SetPageFormatDefaults(PageFormat& format)
{
    // Starting from a fresh record keeps old values of the caller's out of the words that are not
    // filled below.
    format = {};
    format.m_awWords[0] = 1;
    format.m_awWords[1] = g_VovDocBlock.Byte(18);
    format.m_awWords[2] = g_VovDocBlock.Byte(19);
    format.m_awWords[3] = g_VovDocBlock.Byte(20);
    format.m_awWords[kFormatResolution] = g_VovDocBlock.Word(22);
    format.m_awWords[5] = g_VovDocBlock.Byte(21);
    format.m_awWords[6] = g_VovDocBlock.Word(24);
    format.m_awWords[7] = g_VovDocBlock.Word(26);
    for (int margin = kFormatTop; margin <= 11; ++margin)
        format.m_awWords[margin] = kDefaultMargin;
}

// Places the system's rectangle at `top` and returns how far down the system needs the page, which
// is not the rectangle's bottom. With top 100, height 200 and a last staff of size 30, the
// rectangle ends at 301 and the result is 330. LayoutPages compares that result with the page
// limit. Without a table the result is 0 and `out` is untouched.
int CScore::ComputeSystemRect(SRect& out, int top, const SystemStaffTable* table,
                              const PageFormat& format)
{
    if (table == nullptr)
        return 0;
    const StaffTypeTable& types = GetContext()->m_StaffTypes;
    const int height = StaffTable::GetHeight(*table, &types, true);
    SetSRect(out, format.LeftMargin() + table->m_nLeftIndent, top,
             format.Width() - format.RightMargin() - table->m_nRightIndent, top + height + 1);
    const int last = table->m_nCount > 0 ? table->m_aEntries[table->m_nCount - 1].m_bStaffType : -1;
    return top + height + staffTypeSize(types, last);
}

// Places one stave and returns the top of the next, so that a caller can chain the calls through
// `top`. The left and right edges add up the page margin, the table's indent and the stave's own.
// If something is missing or `entry` is outside the table, `top` comes back unchanged and `out` is
// not written.
int CScore::ComputeStaveRect(SRect& out, int top, int entry, int cursor)
{
    ScoreContext* context = GetContext();
    const StaveHeader* stave = ::GetStaveHeader(context, cursor);
    const SystemStaffTable* table = ::GetStaffTable(context, cursor);
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    if (stave == nullptr || table == nullptr || format == nullptr || entry < 0 ||
        entry >= table->m_nCount)
        return top;
    const StaffEntry& staff = table->m_aEntries[entry];
    SetSRect(out, stave->m_nLeftIndent + format->LeftMargin() + table->m_nLeftIndent, top,
             format->Width() - stave->m_nRightIndent - format->RightMargin() -
                 table->m_nRightIndent,
             top + staffTypeSize(context->m_StaffTypes, staff.m_bStaffType) + 1);
    // The -1 takes back the extra unit in the rectangle's bottom. With top 100, size 30 and a gap
    // of 50, the rectangle ends at 131 and the next stave starts at 180.
    return out.bottom + staff.m_nGapBelow - 1;
}

double CScore::GetSystemIndent(int cursor)
{
    return indentOf(GetContext(), cursor);
}

// Answers -1.0 for a system that is not the first of its first page, so a caller must test for
// that value before using the result as a distance.
double CScore::GetFirstSystemIndent(int cursor)
{
    if (GetPageIndex(cursor) != 0 || GetSystemIndex(cursor) != 0)
        return -1.0;
    return GetSystemIndent(cursor);
}

// Moves the left edge of the selected system and of its staves to the margin plus `indent` inches,
// while the right edges stay. With a margin of 100 at 300 dots per inch, 0.5 gives a left edge of
// 250. The music then has to be refitted to the changed width.
void CScore::SetSystemIndent(double indent)
{
    ScoreContext* context = GetContext();
    SRect* rect = ::GetSystemRect(context, kLayoutTarget);
    const PageFormat* format = GetEffectivePageFormat(context, kLayoutTarget);
    if (rect == nullptr || format == nullptr)
        return;
    // The stave loop below moves the same cursor that SetFirstSystemIndent uses to walk the
    // systems, so the guard has to be in place before it starts.
    const CCursorGuard guard(this, kLayoutTarget, false);
    const double dots = ConvertUnits(indent, kUnitInches, kUnitDots,
                                     formatWord(*format, kFormatResolution));
    const auto left = static_cast<std::int16_t>(format->LeftMargin() + std::lround(dots));
    rect->left = left;
    for (int stave = 0; ::SelectStave(context, kLayoutTarget, stave); ++stave) {
        SRect* staff = ::GetStaveRect(context, kLayoutTarget);
        // Taken before the edge is overwritten. A staff that moves from 100 to 250 gives -150, the
        // change in its width; one that stays put needs no respacing.
        const int change = staff->left - left;
        staff->left = left;
        if (change != 0)
            StaveRespacing().StretchMeasure(context, change);
    }
}

// Works on the first page of the score part selected in the target cursor. Without such a page
// nothing changes.
void CScore::SetFirstSystemIndent(double indent)
{
    const CCursorGuard guard(this, kLayoutTarget, false);
    ScoreContext* context = GetContext();
    UnselectPage(context, kLayoutTarget);
    if (!::SelectPage(context, kLayoutTarget, 0))
        return;
    // The later systems of the page are set back to 0.0, so a system that used to be first does
    // not keep its indent after another was put before it.
    for (int system = 0; ::SelectSystem(context, kLayoutTarget, system); ++system)
        SetSystemIndent(system == 0 ? indent : 0.0);
}

// SL_SCORE treats the score parts one after another. Any other level treats just the part selected
// in the target cursor, which must therefore be selected beforehand.
void CScore::ApplyFirstSystemIndent(int level, double indent)
{
    const CCursorGuard guard(this, kLayoutTarget, false);
    ScoreContext* context = GetContext();
    if (level != SL_SCORE) {
        SetFirstSystemIndent(indent);
        return;
    }
    for (int part = 0; part < ::GetScorePartCount(context); ++part) {
        // The cursor still stands in the previous score part, so it is reset before the next one
        // is selected.
        ResetCursor(context, kLayoutTarget);
        ::SelectScorePart(context, kLayoutTarget, part);
        SetFirstSystemIndent(indent);
    }
}

// Call this while the system is still in the score: it measures the system and changes the space
// above it, but does not remove it.
int PrepareRemoveSystem(CScoreCore& score, int cursor)
{
    if (cursor < 0 || cursor >= kCursorCount)
        return 2;
    ScoreContext* context = score.GetContext();
    const int page = ::GetPageIndex(context, cursor);
    const int system = ::GetSystemIndex(context, cursor);
    if (page < 0 || system < 0)
        return -1;
    // Below the last system of the last page nothing would move up, so there is no space to hand
    // on.
    if ((page == ::GetPageCount(context, cursor) - 1 &&
         system == ::GetSystemCount(context, cursor) - 1) ||
        score.HasPageImages(cursor) == 0)
        return 1;
    const SystemStaffTable* removed = GetLevelStaffTable(context, cursor);
    if (removed == nullptr)
        return -1;
    // Measured before the cursor goes to the system above, while the staff table of the system to
    // be removed is still the selected one.
    const int height = StaffTable::GetHeight(*removed, &context->m_StaffTypes, false);
    const CCursorGuard guard(&score, cursor, false);
    UnselectStave(context, cursor);
    if (system == 0) {
        PageFormat* format = ownPageFormat(context, cursor);
        if (format == nullptr)
            return -1;
        // The first system of a page has no system above it, so the top margin grows instead: a
        // margin of 100 and a height of 250 give 350.
        format->m_awWords[kFormatTop] =
            static_cast<std::uint16_t>(formatWord(*format, kFormatTop) + height);
        return 0;
    }
    ::SelectSystem(context, cursor, system - 1);
    SystemStaffTable* above = GetLevelStaffTable(context, cursor);
    if (above == nullptr || above->m_nCount <= 0)
        return -1;
    StaffEntry& last = above->m_aEntries[above->m_nCount - 1];
    // A gap of 40 above a system 250 high becomes 290, which puts the next system where it stood
    // before.
    last.m_nGapBelow = static_cast<std::int16_t>(last.m_nGapBelow + height);
    return 0;
}

// Rebuilds the source score in this one, system by system. Each system is measured at the running
// height `y`, moved to a new page if it does not fit, copied, and then has its staves placed and
// their music refitted. Both scores' cursors are moved. The result is 0 when the user refuses a
// taller page or a system cannot be copied.
int CScore::LayoutPages(CScoreCore& sourceScore, ImagePageRecord* record)
{
    ScoreHeader* header = GetHeader();
    ScoreContext* source = sourceScore.GetContext();
    ScoreContext* target = GetContext();
    LayoutState state{target, source, record, false};
    const bool counting = record != nullptr && record->IsEnabled();
    // Starts one below the first index because the loop counts up on entering a score part. The
    // system counter does the same and runs through the whole part, not page by page.
    if (counting)
        record->m_nScorePart = -1;
    bool refused = false;
    ResetCursor(target, kLayoutTarget);
    for (int part = 0; !refused && part < ::GetScorePartCount(source); ++part) {
        if (counting) {
            ++record->m_nScorePart;
            record->m_nSystem = -1;
        }
        ResetCursor(source, kLayoutSource);
        ::SelectScorePart(source, kLayoutSource, part);
        state.hasImages = sourceScore.HasPageImages(kLayoutSource) != 0;
        ResetCursor(target, kLayoutTarget);
        // The part copied last is selected so that the new one goes in after it. The first part
        // has no predecessor and is copied with 0 instead of kSelectNext.
        if (part > 0)
            ::SelectScorePart(target, kLayoutTarget, part - 1);
        if (!CopyScorePartNode(header, target, part > 0 ? kSelectNext : 0, source) ||
            !::SelectPage(source, kLayoutSource, 0) ||
            !CopyPageNode(header, target, 0, source))
            break;
        int pageIndex = 0;
        int systemsOnPage = 0;
        int y = formatWord(*GetEffectivePageFormat(target, kLayoutTarget), kFormatTop);
        // Stands for "not measured"; the indent is applied after the part only if this value was
        // replaced.
        double indent = -1.0;
        const int sourcePages = ::GetPageCount(source, kLayoutSource);
        // Source page breaks are not kept: `y` and `systemsOnPage` run on from one source page to
        // the next, so a target page can take systems from several.
        for (int sourcePage = 0; !refused && sourcePage < sourcePages; ++sourcePage) {
            ::SelectPage(source, kLayoutSource, sourcePage);
            for (int system = 0; !refused && ::SelectSystem(source, kLayoutSource, system);
                 ++system) {
                if (counting)
                    ++record->m_nSystem;
                const SRect sourceRect = *::GetSystemRect(source, kLayoutSource);
                const SystemStaffTable* table = ::GetStaffTable(source, kLayoutSource);
                const PageFormat* format = GetEffectivePageFormat(target, kLayoutTarget);
                // With a record the limit is the full page height, otherwise the bottom margin is
                // kept free. For a height of 3300 and a bottom margin of 100, the limit is 3300 or
                // 3200.
                auto limitOf = [record](const PageFormat& f) {
                    return record != nullptr ? f.Height()
                                             : f.Height() - formatWord(f, kFormatBottom);
                };
                SRect rect{};
                const bool covered = tableCoversStaves(source, table);
                // Captures `y` and `format` by reference, so calling it again after a page change
                // measures the system at its new place.
                const auto place = [&] {
                    return covered ? ComputeSystemRect(rect, y, table, *format)
                                   : placeSystemWhole(source, sourceRect, y, rect);
                };
                int end = place();
                // Read from the source, because the system is placed anew from margin and table
                // and its old left edge is lost in the target.
                if (sourcePage == 0 && system == 0)
                    indent = indentOf(source, kLayoutSource);
                // A system that ends exactly on the limit still fits.
                if (limitOf(*format) < end) {
                    // A system that is alone on its page gains nothing from another page, so a new
                    // one is opened only after at least one system was placed.
                    if (systemsOnPage > 0) {
                        // The new page is copied from the source page with the same index, or from
                        // the current one when the target has outgrown the source: with three
                        // source pages, the target's fourth copies the current page. The source
                        // cursor must then return to the system being placed.
                        ++pageIndex;
                        ::SelectPage(source, kLayoutSource,
                                     pageIndex < sourcePages ? pageIndex : sourcePage);
                        UnselectSystem(target, kLayoutTarget);
                        const int copied = CopyPageNode(header, target, kSelectNext, source);
                        ::SelectPage(source, kLayoutSource, sourcePage);
                        ::SelectSystem(source, kLayoutSource, system);
                        if (!copied)
                            return 0;
                        // Has to run before `format` and `y` are read again, since it can give the
                        // page its own format and another top margin.
                        applyImagePageRule(state);
                        systemsOnPage = 0;
                        format = GetEffectivePageFormat(target, kLayoutTarget);
                        y = formatWord(*format, kFormatTop);
                        end = place();
                    }
                    // Still too high on a page of its own, so the page is made taller.
                    if (limitOf(*format) < end) {
                        PageFormat* own = ownPageFormat(target, kLayoutTarget);
                        // Word 7 is the page height. An end of 3400 and a bottom margin of 100
                        // give 3500, so the limit without a record is exactly 3400 and the system
                        // fits.
                        own->m_awWords[7] =
                            static_cast<std::uint16_t>(formatWord(*own, kFormatBottom) + end);
                        refused = ConfirmPageEnlarge(pageIndex + 1) == 0;
                        if (refused)
                            break;
                    }
                } else if (counting && record->m_nSystem == 0) {
                    applyImagePageRule(state);
                }
                UnselectSystem(target, kLayoutTarget);
                // Selects the system placed last, so that the copy goes in after it. The first
                // system of a page is copied with 0 instead.
                if (systemsOnPage > 0)
                    ::SelectSystem(target, kLayoutTarget, systemsOnPage - 1);
                if (!CopySystemTree(header, target, systemsOnPage > 0 ? kSelectNext : 0, source))
                    return 0;
                *::GetSystemRect(target, kLayoutTarget) = rect;
                const int sourceWidth = sourceRect.right - sourceRect.left;
                for (int stave = 0; ::SelectStave(target, kLayoutTarget, stave); ++stave) {
                    SRect* staff = ::GetStaveRect(target, kLayoutTarget);
                    // Without usable table entries the staves shift by the same distance as their
                    // system. Their sizes do not change, so no respacing is needed.
                    if (!covered) {
                        const int down = rect.top - sourceRect.top;
                        SetSRect(*staff, staff->left, staff->top + down, staff->right,
                                 staff->bottom + down);
                        continue;
                    }
                    // Kept before the rectangle is overwritten; the difference from the new height
                    // decides whether the stave's contents are scaled.
                    const int oldHeight = staff->bottom - staff->top;
                    SRect placed{};
                    // Carries `y` from stave to stave. After the last one it lies below that
                    // staff's gap, which is where the next system starts.
                    y = ComputeStaveRect(placed, y, stave, kLayoutTarget);
                    *staff = placed;
                    const int width = placed.right - placed.left;
                    if (width != sourceWidth)
                        StaveRespacing().StretchMeasure(target, width - sourceWidth);
                    const int height = placed.bottom - placed.top;
                    if (height != oldHeight)
                        StaveRespacing().ScaleStaveVertically(target, height - oldHeight);
                }
                UnselectStave(target, kLayoutTarget);
                // The loop above did not advance `y` for such a system, so it continues from the
                // end that placeSystemWhole returned.
                if (!covered)
                    y = end;
                ++systemsOnPage;
            }
            UnselectSystem(source, kLayoutSource);
        }
        // Waits until the part is complete, because the systems after the first on its first page
        // are reset as well.
        if (indent != -1.0)
            ApplyFirstSystemIndent(SL_SCOREPART, indent);
    }
    ResetCursor(source, kLayoutSource);
    return refused ? 0 : 1;
}
