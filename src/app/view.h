#pragma once
// CView: a window that shows a document. It is the first stop of a command's
// route, and passes what it does not handle to its document.

#include "app/cmd_target.h"

#include <QWidget>

class CChildFrame;
class CDocument;

class CView : public QWidget, public CCmdTarget
{
public:
    // Attaches the view to `document`.
    explicit CView(CDocument& document);
    ~CView() override;

    // Null once the document has closed.
    CDocument* GetDocument() const { return m_pDocument; }
    // The document closes before its views' windows are gone.
    virtual void DetachDocument() { m_pDocument = nullptr; }
    // False for a view whose frame becomes the active document window
    // without ever being shown (a MIDI document's).
    virtual bool HasVisibleFrame() const { return true; }
    // The view's frame became the active document window.
    virtual void OnActivateView() {}
    // The view's frame has just been shown in the document area for the
    // first time.
    virtual void OnInitialUpdate() {}
    // The frame that holds this view in the document area (the area owns it).
    virtual CChildFrame* CreateFrame();

private:
    CDocument* m_pDocument;
};
