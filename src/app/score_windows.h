#pragma once
// CScoreWindows: the windows of one score document. Each notation window
// has a number, 1 or 2, and shows the score through the score cursor of
// that number; the count of numbered windows decides whether another may
// open. Structural changes redraw every window through it and put the
// first window's panes back where they were.

#include "vovdoc/document_views.h"

class CDocument;
class CEMFView;
class CScoreView;

// Numbered notation windows a document may have.
inline constexpr int kMaxScoreWindows = 2;

class CScoreWindows final : public IDocumentViews
{
public:
    explicit CScoreWindows(CDocument& document) : m_Document(document) {}

    // Counts the notation windows other than `sender` by their numbers and
    // keeps the count (0..2) in m_nViewCount; returns it.
    unsigned NotifyViews(const CScoreView* sender = nullptr);
    // The first number 1..2 that no other window holds (or that `view`
    // holds already); 0 when both are taken.
    int GetFreeViewNumber(const CScoreView* view) const;
    // The notation view of the document's active window, else of its first
    // window; null without one.
    CEMFView* FindActiveView() const;
    // The number of notation windows as last counted.
    unsigned m_nViewCount = 0;

    // ---- What structural changes ask (IDocumentViews) ---------------------------------
    bool GetFirstViewScrollPosition(SPoint& position) override;
    void UpdateAllViews(int hint, const ViewHintRecord& record) override;
    void ScrollFirstView(SPoint position) override;
    // The first window's image pane goes back to where it stood when the
    // first window's position was taken, so neither pane moves.
    void ScrollOtherPane(SPoint position) override;

private:
    CScoreView* firstWindow() const;

    CDocument& m_Document;
    SPoint m_ptOtherPane{};
    bool m_bOtherPaneKept = false;
};
