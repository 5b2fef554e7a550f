#pragma once
// Moving a score's cursor 0 by score part, page and system from a dialog
// that stays open while the user walks through the score, and the question
// such a dialog asks before it moves with changes not yet applied.

#include <array>
#include <cstdint>
#include <functional>

class CScoreCore;

// The six steps, by the ids of their buttons, in the order they are laid
// out: previous score part, page, system; next system, page, score part.
enum NavigationStep : int {
    kNavPrevPart = 1029,
    kNavPrevPage = 1030,
    kNavPrevSystem = 1031,
    kNavNextSystem = 1032,
    kNavNextPage = 1033,
    kNavNextPart = 1034,
};
inline constexpr int kNavigationSteps = 6;

// Which steps may be taken from cursor 0's position, in button order; all
// off without a score or without a staff selected.
std::array<bool, kNavigationSteps> NavigationEnabled(const CScoreCore* score);

// Takes `step` from cursor 0's position. A step that moves lands on the
// first staff of a system: the last system of the page when going back by
// score part or page, the first going forward. True when it moved; a step
// that cannot be taken leaves the cursor as it was.
bool TakeNavigationStep(CScoreCore& score, int step);

// The Application flags the pending-changes question keeps: ask at all, and
// the answer remembered when the user chose not to be asked again (set:
// apply).
inline constexpr std::uint32_t kNavAskFlag = 0x1;
inline constexpr std::uint32_t kNavRememberedApplyFlag = 0x8;

// The answers of the pending-changes question.
enum class PendingAnswer { Apply, Discard, Cancel };

// The question's text, and its buttons "Apply", "Discard", "Cancel".
inline constexpr int kPendingChangesText = 112;
inline constexpr int kPendingApplyButton = 24634;
inline constexpr int kPendingDiscardButton = 24650;
inline constexpr int kPendingCancelButton = 24603;

// What the question decides before a step, over the Application flags
// `flags`: without pending changes go on; when the user asked not to be
// asked, apply (with the remembered answer) or not, and go on; else `ask`
// gives the answer and whether "don't ask again" was ticked. Apply runs
// `apply`; Discard clears `pending`. True when the step may go on.
bool ConfirmPendingChanges(bool& pending, std::uint32_t& flags,
                           const std::function<PendingAnswer(bool& dontAskAgain)>& ask,
                           const std::function<void()>& apply);
