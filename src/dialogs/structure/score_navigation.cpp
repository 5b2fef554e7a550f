/*
 * Works out which of the six moves cursor 0 can make and carries one out, reading the score's
 * indices and counts afresh on each call. A move selects from the outside in (score part, page,
 * system, staff), because the counts and indices of an inner level depend on what is selected
 * above it. The pending-changes decision is separate: it touches no score and works through the
 * flag word and callbacks its caller passes in.
 */
#include "dialogs/structure/score_navigation.h"

#include "vovdoc/score_core.h"

namespace
{

constexpr int kNavCursor = 0;
// Select* take 0x7fff for "the last one" when walking back to a parent's
// last child: the count is read instead, which says the same plainly.
bool selectLastSystem(CScoreCore& score)
{
    // The count belongs to the page cursor 0 is on now, so the page must be selected first. An
    // empty page gives 0 and fails here instead of asking for system -1.
    const int systems = score.GetSystemCount(kNavCursor);
    return systems > 0 && score.SelectSystem(kNavCursor, systems - 1) != 0;
}

bool selectFirstStave(CScoreCore& score)
{
    return score.SelectStave(kNavCursor, 0) != 0;
}

// Lands on page `page` of the selected score part: its last or first system
// and that system's first staff.
bool landOnPage(CScoreCore& score, int page, bool lastSystem)
{
    if (score.SelectPage(kNavCursor, page) == 0)
        return false;
    const bool system = lastSystem ? selectLastSystem(score) : score.SelectSystem(kNavCursor, 0) != 0;
    return system && selectFirstStave(score);
}

// Zero-based indices, negative where nothing is selected, and the counts they run against. It is a
// snapshot: pages and systems go stale once another part or page is selected.
struct Position {
    int part;
    int page;
    int system;
    int parts;
    int pages;
    int systems;
};

Position positionOf(const CScoreCore& score)
{
    return {score.GetScorePartIndex(kNavCursor), score.GetPageIndex(kNavCursor),
            score.GetSystemIndex(kNavCursor),    score.GetScorePartCount(),
            score.GetPageCount(kNavCursor),      score.GetSystemCount(kNavCursor)};
}

} // namespace

std::array<bool, kNavigationSteps> NavigationEnabled(const CScoreCore* score)
{
    std::array<bool, kNavigationSteps> enabled{};
    if (score == nullptr || score->GetStaveIndex(kNavCursor) < 0)
        return enabled;
    const Position p = positionOf(*score);
    enabled[0] = p.part > 0;
    enabled[1] = p.page > 0;
    // A system step crosses page borders, so the first system of page 2 can still go back. On page
    // 0 of 3, system 3 of 4, "next system" is on because of the page; on page 2 it is off.
    enabled[2] = p.page > 0 || p.system > 0;
    enabled[3] = p.page < p.pages - 1 || p.system < p.systems - 1;
    enabled[4] = p.page < p.pages - 1;
    enabled[5] = p.part < p.parts - 1;
    return enabled;
}

bool TakeNavigationStep(CScoreCore& score, int step)
{
    const Position p = positionOf(score);
    switch (step) {
    case kNavPrevPart:
        if (p.part <= 0 || score.SelectScorePart(kNavCursor, p.part - 1) == 0)
            return false;
        // The page count is read again here, since p.pages still describes the part just left.
        return landOnPage(score, score.GetPageCount(kNavCursor) - 1, true);
    case kNavPrevPage:
        return p.page > 0 && landOnPage(score, p.page - 1, true);
    case kNavPrevSystem:
        if (p.system < 0)
            return false;
        if (p.system > 0)
            return score.SelectSystem(kNavCursor, p.system - 1) != 0 && selectFirstStave(score);
        // From the first system the step goes to the last system of the page before: page 2,
        // system 0 leads to page 1, and with 4 systems there to system 3.
        return p.page > 0 && landOnPage(score, p.page - 1, true);
    case kNavNextSystem:
        if (p.system < 0)
            return false;
        if (p.system < p.systems - 1)
            return score.SelectSystem(kNavCursor, p.system + 1) != 0 && selectFirstStave(score);
        return p.page < p.pages - 1 && landOnPage(score, p.page + 1, false);
    case kNavNextPage:
        // Without the lower check, an unselected page (-1) would pass the comparison and land on
        // page 0.
        return p.page >= 0 && p.page < p.pages - 1 && landOnPage(score, p.page + 1, false);
    case kNavNextPart:
        if (p.part < 0 || p.part >= p.parts - 1 || score.SelectScorePart(kNavCursor, p.part + 1) == 0)
            return false;
        return landOnPage(score, 0, false);
    default:
        return false;
    }
}

bool ConfirmPendingChanges(bool& pending, std::uint32_t& flags,
                           const std::function<PendingAnswer(bool& dontAskAgain)>& ask,
                           const std::function<void()>& apply)
{
    if (!pending)
        return true;
    if ((flags & kNavAskFlag) == 0) {
        if ((flags & kNavRememberedApplyFlag) != 0)
            apply();
        return true;
    }
    bool dontAskAgain = false;
    const PendingAnswer answer = ask(dontAskAgain);
    // Ticking the box clears the ask bit, and the answer below sets or clears the remembered one.
    // Flags 0x1 with the box ticked and Apply become 0x8, so the next call applies without asking.
    if (dontAskAgain)
        flags &= ~kNavAskFlag;
    if (answer == PendingAnswer::Cancel)
        return false;
    if (answer == PendingAnswer::Apply) {
        apply();
        flags |= kNavRememberedApplyFlag;
    } else {
        // Discard is the one answer that clears `pending` here; after Apply it stays as the
        // callback left it.
        pending = false;
        flags &= ~kNavRememberedApplyFlag;
    }
    return true;
}
