#pragma once
// CScoreView: the score template's view, the document framework's side of
// the score view window CEMFView, which fills it and handles its zoom and
// Zoom Window commands and writes the status panes. Its first paint writes
// the first-paint line (ReportFirstPaint) that start-up timing and the
// program's tests wait for. The window goes when the document closes, since
// it draws the document's score.

#include "app/view.h"

#include <cstdint>
#include <memory>

class CEMFView;
class CScoreDocument;

class CScoreView : public CView
{
public:
    // `modeFlags` is the application's run-time mode word.
    CScoreView(CScoreDocument& document, std::uint32_t* modeFlags);
    ~CScoreView() override;

    void DetachDocument() override;
    // Status panes and the playback window follow the active view.
    void OnActivateView() override;
    // Null once the document has closed.
    CEMFView* Window() const { return m_pWindow.get(); }

private:
    // Previous and Next Page (32807, 32808), Go To (32876), zoom (270..281) and the Zoom Window (282..288).
    void registerCommands();

    std::unique_ptr<CEMFView> m_pWindow;
};
