/*
 * Finds a document's score windows by walking its view list and casting each entry to CScoreView,
 * so views of other kinds are skipped. The window list is never cached: only the last count and
 * one saved image-pane position outlast a call. GetFirstViewScrollPosition must run before
 * ScrollOtherPane, which uses the position it kept once and then drops it.
 */
#include "app/score_windows.h"

#include "app/app.h"
#include "app/document.h"
#include "app/emf_splitter.h"
#include "app/main_frame.h"
#include "app/score_view.h"
#include "view/ui/emf_view.h"

#include <array>

unsigned CScoreWindows::NotifyViews(const CScoreView* sender)
{
    // Indexed by window number, with element 0 unused, so two windows with the same number count
    // once and numbers outside 1..2 not at all. With windows 1 and 2 open and window 2 as sender,
    // the result is 1.
    std::array<const CScoreView*, kMaxScoreWindows + 1> filled{};
    for (CView* view : m_Document.GetViews()) {
        const auto* window = dynamic_cast<const CScoreView*>(view);
        if (window == nullptr || window == sender)
            continue;
        const int number = window->GetWindowNumber();
        if (number >= 1 && number <= kMaxScoreWindows)
            filled[static_cast<std::size_t>(number)] = window;
    }
    m_nViewCount = 0;
    for (int number = 1; number <= kMaxScoreWindows; ++number)
        m_nViewCount += filled[static_cast<std::size_t>(number)] != nullptr ? 1 : 0;
    return m_nViewCount;
}

int CScoreWindows::GetFreeViewNumber(const CScoreView* view) const
{
    // Lowest number first: a view that holds 2 gets 1 when no other window has it, and keeps 2
    // otherwise.
    for (int number = 1; number <= kMaxScoreWindows; ++number) {
        bool taken = false;
        for (CView* other : m_Document.GetViews()) {
            const auto* window = dynamic_cast<const CScoreView*>(other);
            if (window != nullptr && window != view && window->GetWindowNumber() == number)
                taken = true;
        }
        if (!taken)
            return number;
    }
    return 0;
}

CEMFView* CScoreWindows::FindActiveView() const
{
    const CApp* app = GetApp();
    const CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame != nullptr) {
        // The frame's active view may belong to another document, hence the document check before
        // its window is used.
        if (const auto* active = dynamic_cast<const CScoreView*>(frame->GetActiveView());
            active != nullptr && active->GetDocument() == &m_Document && active->Window() != nullptr)
            return active->Window();
    }
    const CScoreView* first = firstWindow();
    return first != nullptr ? first->Window() : nullptr;
}

CScoreView* CScoreWindows::firstWindow() const
{
    for (CView* view : m_Document.GetViews())
        if (auto* window = dynamic_cast<CScoreView*>(view); window != nullptr && window->Window() != nullptr)
            return window;
    return nullptr;
}

bool CScoreWindows::GetFirstViewScrollPosition(SPoint& position)
{
    const CScoreView* first = firstWindow();
    if (first == nullptr)
        return false;
    position = first->Window()->GetPagePosition();
    const CEMFView* other = first->Splitter()->ImageView();
    // Set on both outcomes, so a first window without an image pane also cancels a position kept
    // earlier.
    m_bOtherPaneKept = other != nullptr;
    if (other != nullptr)
        m_ptOtherPane = other->GetPagePosition();
    return true;
}

void CScoreWindows::UpdateAllViews(int hint, const ViewHintRecord& record)
{
    for (CView* view : m_Document.GetViews()) {
        const auto* window = dynamic_cast<const CScoreView*>(view);
        if (window == nullptr || window->Splitter() == nullptr)
            continue;
        for (int row = 0; row < window->Splitter()->GetRowCount(); ++row)
            window->Splitter()->GetPane(row)->OnUpdate(hint, &record);
    }
}

void CScoreWindows::ScrollFirstView(SPoint position)
{
    if (CScoreView* first = firstWindow(); first != nullptr)
        first->Window()->ScrollToPagePosition(position);
}

void CScoreWindows::ScrollOtherPane(SPoint /*position*/)
{
    CScoreView* first = firstWindow();
    CEMFView* other = first != nullptr ? first->Splitter()->ImageView() : nullptr;
    if (other != nullptr && m_bOtherPaneKept)
        other->ScrollToPagePosition(m_ptOtherPane);
    // Cleared even when nothing was scrolled, so a later call cannot reuse an old position.
    m_bOtherPaneKept = false;
}
