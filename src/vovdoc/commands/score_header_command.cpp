/*
 * Lets the user edit the score's title, subtitle, part name and the title and composer text
 * styles. OnScoreHeader fills a choice from the score, passes it to the dialog and, once accepted,
 * writes the styles directly. The texts take one of two routes: if the header has a height and
 * fits above the first staff of the current page, they are written in place as an undoable edit;
 * otherwise they are written to a working version within a score transaction. ScoreHeaderHeight
 * supplies the height that this choice depends on.
 */
#include "vovdoc/commands/score_header_command.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "vovdoc/commands/structure_steps.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kHeaderCursor = 0;
constexpr int kTitleStyle = 2;
constexpr int kComposerStyle = 3;
constexpr int kHeaderEdit = 32;
// The room kept between the header and the first staff.
constexpr int kHeaderClearance = 128;
constexpr int kHeaderTopMarginWord = 8;
// Bits of a score part's first byte the header command clears.
constexpr std::uint8_t kHeaderPlacedBits = 0x0C;
constexpr int kTitleHeight = 200;
constexpr int kLineHeight = 100;

// `field` must have room for most + 1 bytes. Longer text is cut by bytes: five bytes with `most` 3
// store three and a terminator at field[3].
void copyCut(char* field, const std::string& text, int most)
{
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(most));
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// The header's texts and bits into a version's context and score part.
void writeHeader(ScoreContext* context, ScorePart* part, const ScoreHeaderChoice& choice)
{
    // The titles belong to the context, so they are written even when no score part is selected.
    copyCut(context->m_szTitle, choice.m_strTitle, kMostTitleLength);
    copyCut(context->m_szSubtitle, choice.m_strSubtitle, kMostTitleLength);
    if (part == nullptr)
        return;
    part->m_bFlags = static_cast<std::uint8_t>(part->m_bFlags & ~kHeaderPlacedBits);
    part->m_bHeaderVisibility = choice.m_bVisibility;
    copyCut(part->m_szName, choice.m_strPartName, kMostPartNameLength);
}

// Gives null when no score part is selected; writeHeader and OnScoreHeader both allow for that.
ScorePart* partOf(ScoreContext* context)
{
    ScoreCursor* cursor = GetScoreCursor(context, kHeaderCursor);
    return cursor != nullptr ? cursor->m_pScorePart : nullptr;
}

// Whether the first staff of cursor 0's page lies low enough for the header.
bool fitsAboveFirstStaff(CScore& score, int height)
{
    // Moves cursor 0 to the page's first stave to measure it, so the position is saved first and
    // restored on the way out. With no page selected, or no system or stave on it, the answer is
    // false.
    ScoreContext* context = score.GetContext();
    CursorMark saved{};
    SaveCursor(context, kHeaderCursor, saved);
    bool fits = false;
    if (GetCursorLevel(context, kHeaderCursor) >= SL_PAGE) {
        UnselectAtDepth(context, kHeaderCursor, CD_SYSTEM);
        SRect rect{};
        const PageFormat* format = GetEffectivePageFormat(context, kHeaderCursor);
        // With the staff top at 900 and a margin of 300, 900 - 300 - 128 leaves 472: a header of
        // 400 fits, one of 500 does not.
        if (format != nullptr && score.SelectSystem(kHeaderCursor, 0) != 0 &&
            score.SelectStave(kHeaderCursor, 0) != 0 && score.GetStaveRect(kHeaderCursor, rect) != 0)
            fits = rect.top - static_cast<std::int16_t>(format->m_awWords[kHeaderTopMarginWord]) -
                       kHeaderClearance >=
                   height;
    }
    RestoreCursor(context, kHeaderCursor, saved);
    return fits;
}

} // namespace

int ScoreHeaderHeight(const ScoreHeaderChoice& choice, int tempo)
{
    int height = 0;
    if (!choice.m_strTitle.empty() && (choice.m_bVisibility & 0x1) != 0)
        height += kTitleHeight;
    if (!choice.m_strSubtitle.empty() && (choice.m_bVisibility & 0x2) != 0)
        height += kLineHeight;
    // One spare line goes with the titles but not with a tempo alone. Title, subtitle and a tempo
    // of 120 give 200 + 100 + 100 + 100 = 500; the tempo alone gives 100.
    if (height > 0)
        height += kLineHeight;
    if (tempo > 0)
        height += kLineHeight;
    return height;
}

int OnScoreHeader(CEMFDoc& doc, IScoreHeaderDialog& dialog, std::uint32_t& appFlags)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    CTextStyleTable* styles = score->GetTextStyles();
    // The composer style has the higher index, so this one test covers both styles used below.
    if (styles == nullptr || styles->GetCount() <= kComposerStyle)
        return 0;
    ScoreContext* context = score->GetContext();
    ScorePart* part = partOf(context);
    ScoreHeaderChoice choice;
    // The length is bounded by the field, so a text that fills it without a terminator is not read
    // past its end.
    choice.m_strTitle.assign(context->m_szTitle, strnlen(context->m_szTitle, sizeof context->m_szTitle));
    choice.m_strSubtitle.assign(context->m_szSubtitle,
                                strnlen(context->m_szSubtitle, sizeof context->m_szSubtitle));
    if (part != nullptr) {
        choice.m_strPartName.assign(part->m_szName, strnlen(part->m_szName, sizeof part->m_szName));
        choice.m_bVisibility = static_cast<std::uint8_t>(part->m_bHeaderVisibility & 0x7);
    }
    choice.m_TitleFont = styles->GetAt(kTitleStyle)->m_Font;
    choice.m_dwTitleColour = styles->GetAt(kTitleStyle)->m_dwColour;
    choice.m_ComposerFont = styles->GetAt(kComposerStyle)->m_Font;
    choice.m_dwComposerColour = styles->GetAt(kComposerStyle)->m_dwColour;
    // The dialog works on a local copy, so declining it leaves score and styles untouched.
    if (!dialog.ScoreHeader(choice))
        return 0;

    // The styles are set outside the undoable edit and the transaction below, whichever of them
    // the texts take.
    styles->GetAt(kComposerStyle)->m_Font = choice.m_ComposerFont;
    styles->GetAt(kComposerStyle)->m_dwColour = choice.m_dwComposerColour;
    styles->GetAt(kTitleStyle)->m_Font = choice.m_TitleFont;
    styles->GetAt(kTitleStyle)->m_dwColour = choice.m_dwTitleColour;
    RefreshShownControllers(doc);

    const int height = ScoreHeaderHeight(choice, context->m_nTempo);
    int changed = 0;
    // A height of 0 also takes the transaction route, for example when the titles are emptied and
    // there is no tempo.
    if (height > 0 && fitsAboveFirstStaff(*score, height)) {
        const CUndoableEdit edit(*score, kHeaderEdit);
        writeHeader(score->GetContext(), partOf(score->GetContext()), choice);
        doc.SetModifiedFlag(true);
        doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
        changed = 1;
    } else {
        // With no score part selected the index would be negative; the first score part is used
        // then.
        const int scorePart = std::max(0, score->GetScorePartIndex(kHeaderCursor));
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            // The working version has its own cursor, which must be put on the same score part
            // before partOf can find it.
            working.UnselectToLevel(kHeaderCursor, 16);
            working.SelectScorePart(kHeaderCursor, scorePart);
            writeHeader(working.GetContext(), partOf(working.GetContext()), choice);
            changed = doc.EndScoreTransaction(working, true, nullptr) != 0 ? 1 : 0;
        }
    }
    // The hint follows either route, even if the transaction changed nothing, but not a declined
    // dialog.
    if ((appFlags & kAppShowHeaderHint) != 0) {
        bool dontShowAgain = false;
        dialog.HeaderHint(dontShowAgain);
        if (dontShowAgain)
            appFlags &= ~kAppShowHeaderHint;
    }
    return changed;
}
