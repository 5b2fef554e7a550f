/*
 * Moves cursor 0 a page back or forward, crossing into the neighbouring score part from a part's
 * first or last page. A step is made only in a direction the enabling test leaves open, and ends
 * by reading the format in force at the new place.
 */
#include "dialogs/page_setup/page_steps.h"

#include "dialogs/structure/score_navigation.h"
#include "store/score_access.h"
#include "vovdoc/commands/structure_steps.h"

namespace
{

constexpr int kCursor = 0;

} // namespace

PageStepsEnabled PageStepsOf(CEMFDoc& doc)
{
    const CScore* score = doc.GetScore();
    if (score == nullptr || score->GetPageIndex(kCursor) < 0)
        return {};
    const int part = score->GetScorePartIndex(kCursor);
    const int page = score->GetPageIndex(kCursor);
    // With two parts of three pages, page 2 of part 0 still goes forward: 2 < 2 fails, but 0 < 1
    // holds.
    return {part > 0 || page > 0,
            part < score->GetScorePartCount() - 1 || page < score->GetPageCount(kCursor) - 1};
}

bool StepPage(CEMFDoc& doc, bool forward, PageFormat& format)
{
    CScore* score = doc.GetScore();
    const PageStepsEnabled steps = PageStepsOf(doc);
    if (score == nullptr || !(forward ? steps.forward : steps.back))
        return false;
    ClearSelectionBeforeChange(doc);
    // Both flags are read before the move, which changes the page index.
    const bool firstPage = score->GetPageIndex(kCursor) == 0;
    const bool lastPage = score->GetPageIndex(kCursor) == score->GetPageCount(kCursor) - 1;
    bool moved = false;
    if (forward)
        moved = TakeNavigationStep(*score, lastPage ? kNavNextPart : kNavNextPage);
    else
        moved = TakeNavigationStep(*score, firstPage ? kNavPrevPart : kNavPrevPage);
    if (!moved)
        return false;
    if (!forward) {
        const int staves = score->GetStaveCount(kCursor);
        if (staves > 0)
            score->SelectStave(kCursor, staves - 1);
    }
    // With no format in force `format` keeps its old content, and the step still counts as made.
    if (const PageFormat* inForce = GetEffectivePageFormat(score->GetContext(), kCursor))
        format = *inForce;
    return true;
}
