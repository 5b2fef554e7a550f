#include "midi/notation/score/score_skeleton.h"

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/score/written_score.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_staff_tables.h"

#include <algorithm>

namespace
{

// The format words: defined, page size kind, orientation, unit kind,
// resolution (300 per inch), paper, width, height and the four margins.
constexpr PageFormat kLetterFormat{{1, 4, 1, 3, 300, 4, 2550, 3300, 100, 100, 100, 100}};
// Systems run across the page from x 100 to x 2450.
constexpr std::int16_t kSystemLeft = 100;
constexpr std::int16_t kSystemRight = 2450;
// Top of the first system: on the first page (below the titles), and on
// every later page.
constexpr int kFirstPageTop = 500;
constexpr int kLaterPageTop = 300;
// The units the first page gives away by its lower top.
constexpr int kFirstPageGiveBack = 200;
// Group word of every staff entry; the first loses the bit of the group
// above, the last that of the group below.
// The lines of the score's one staff type.
constexpr std::int16_t kStaffLines = 5;
constexpr std::uint16_t kEntryGroupWord = 12;
constexpr std::uint16_t kNotFirstBit = 8;
constexpr std::uint16_t kNotLastBit = 4;
// UnselectToLevel levels: the page and the stave.
constexpr int kUnselectSystem = 64;
constexpr int kUnselectStave = 128;
constexpr int kUnselectPage = 32;

} // namespace

PageFormat ConvertedPageFormat()
{
    return kLetterFormat;
}

SystemStaffTable ConvertedStaffTable(const MidiToVovContext& ctx)
{
    SystemStaffTable table{};
    table.m_nDefined = 1;
    const int count = std::clamp(ctx.staffCount, 0, kMaxStaves);
    table.m_nCount = static_cast<std::int16_t>(count);
    const int voices = ctx.maxVoices;
    for (int k = 0; k < count; ++k) {
        StaffEntry& entry = table.m_aEntries[k];
        entry.m_bPart = static_cast<std::uint8_t>(k);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(k);
        entry.m_bStaffType = 0;
        for (int v = 0; v < voices; ++v)
            entry.m_abVoiceTemplates[v] = static_cast<std::uint8_t>(k);
        entry.m_nGapBelow = static_cast<std::int16_t>(k + 1 < count ? ctx.staffGap : ctx.systemGap);
        entry.m_wGroupBits = kEntryGroupWord;
        if (k == 0)
            entry.m_wGroupBits &= static_cast<std::uint16_t>(~kNotFirstBit);
        if (k + 1 == count)
            entry.m_wGroupBits &= static_cast<std::uint16_t>(~kNotLastBit);
    }
    return table;
}

int FirstPageSqueeze(int systemsPerPage, int staffCount)
{
    const int staves = systemsPerPage * staffCount;
    if (staves <= 1)
        return 0;
    return (kFirstPageGiveBack + staves - 2) / (staves - 1);
}

int BuildScoreSkeleton(const MidiToVovContext& ctx, CScore& score)
{
    if (!score.InsertScorePart(0, "Part", "Part"))
        return 0;
    score.SetPageFormatAtLevel(kLetterFormat, kUnselectPage);
    SetMasterStaffTable(score.GetContext(), ConvertedStaffTable(ctx), kConvCursor);
    for (int page = 0; page < ctx.pageCount; ++page) {
        const int kind = page + 1 == ctx.pageCount ? kLastPage
                         : page == 0               ? kFirstOfSeveralPages
                                                   : kMiddlePage;
        if (!BuildLayoutPage(ctx, score, kind))
            return 0;
    }
    score.SelectPage(kConvCursor, 0);
    score.SelectSystem(kConvCursor, 0);
    score.SelectStave(kConvCursor, 0);
    return 1;
}

int BuildLayoutPage(const MidiToVovContext& ctx, CScore& score, int pageKind)
{
    const bool first = score.GetPageCount(kConvCursor) == 0;
    score.UnselectToLevel(kConvCursor, kUnselectSystem);
    if (!::InsertPage(score.GetHeader(), score.GetContext(), first ? 0 : kSelectNext))
        return 0;
    score.SetPageFormatAtLevel(kLetterFormat, kUnselectSystem);
    // Every staff is of the score's one staff type, five lines as high as
    // planned: a stave's edge records take that height, and the gaps after
    // its clef and signatures are measured by it.
    StaffTypeTable& types = score.GetContext()->m_StaffTypes;
    types = StaffTypeTable{};
    types.m_nCount = 1;
    types.m_aTypes[0] = {kStaffLines, static_cast<std::int16_t>(ctx.staffHeight), 0};
    const int squeeze = first ? FirstPageSqueeze(ctx.systemsPerPage, ctx.staffCount) : 0;
    const int staffStep = ctx.staffHeight + ctx.staffGap - squeeze;
    const int height =
        ctx.staffCount * ctx.staffHeight + (ctx.staffGap - squeeze) * (ctx.staffCount - 1);
    const int systems = pageKind == kLastPage ? ctx.lastPageSystems : ctx.systemsPerPage;
    const SystemStaffTable table = ConvertedStaffTable(ctx);
    int top = first ? kFirstPageTop : kLaterPageTop;
    for (int system = 0; system < systems; ++system) {
        const SRect rect{kSystemLeft, static_cast<std::int16_t>(top), kSystemRight,
                         static_cast<std::int16_t>(top + height)};
        if (!score.InsertSystem(system > 0 ? kSelectNext : 0, &rect))
            return 0;
        if (SystemStaffTable* own = score.GetStaffTable(kConvCursor))
            *own = table;
        int staffTop = top;
        for (int staff = 0; staff < ctx.staffCount; ++staff) {
            const SRect staffRect{kSystemLeft, static_cast<std::int16_t>(staffTop), kSystemRight,
                                  static_cast<std::int16_t>(staffTop + ctx.staffHeight)};
            if (!score.InsertStave(staff > 0 ? kSelectNext : 0, &staffRect))
                return 0;
            staffTop += staffStep;
        }
        score.UnselectToLevel(kConvCursor, kUnselectStave);
        top += height + ctx.systemGap - squeeze;
    }
    return 1;
}
