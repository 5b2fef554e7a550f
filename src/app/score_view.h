#pragma once
// CScoreView: the score template's view, the document framework's side of
// the score view window CEMFView, held by the splitter that fills it, which
// handles its zoom and Zoom Window commands and writes the status panes. Its first paint writes
// the first-paint line (ReportFirstPaint) that start-up timing and the
// program's tests wait for. The window goes when the document closes, since
// it draws the document's score.

#include "app/view.h"

#include <cstdint>
#include <memory>

class CEMFSplitter;
class CEMFView;
class CPreviewLayout;
class CScoreDocument;
class CViewMessageTarget;

class CScoreView : public CView
{
public:
    // `modeFlags` is the application's run-time mode word.
    CScoreView(CScoreDocument& document, std::uint32_t* modeFlags);
    ~CScoreView() override;

    void DetachDocument() override;
    // Status panes and the playback window follow the active view.
    void OnActivateView() override;
    // A score window (CEMFFrame).
    CChildFrame* CreateFrame() override;
    // The notation view; null once the document has closed.
    CEMFView* Window() const { return m_pWindow; }
    // The rows of the window; null once the document has closed.
    CEMFSplitter* Splitter() const { return m_pSplitter.get(); }
    // 1 or 2: the window shows the score through the score cursor of its
    // number; 0 when the document had no number free.
    int GetWindowNumber() const { return m_nWindowNumber; }

private:
    // Previous and Next Page (32807, 32808), Go To (32876), zoom (270..281) and the Zoom Window (282..288).
    void registerCommands();
    // The score's MIDI binding takes the notation view as the window of
    // its notifications (null: none).
    void setNotifyWindow(CViewMessageTarget* target);

    std::unique_ptr<CEMFSplitter> m_pSplitter;
    CEMFView* m_pWindow = nullptr;
    int m_nWindowNumber = 0;
    std::unique_ptr<CViewMessageTarget> m_pNotifyTarget;
    // Print Preview's record, kept until Main View.
    std::unique_ptr<CPreviewLayout> m_pPreview;
};
