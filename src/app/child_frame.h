#pragma once
// CChildFrame: the window of one view inside the main frame's document area.
// Closing the last frame of a document closes the document, after it has
// asked to save its changes.

#include "app/cmd_target.h"

#include <QMdiSubWindow>

class CDocument;
class CView;

class CChildFrame : public QMdiSubWindow, public CCmdTarget
{
public:
    // Takes `view` as its widget; the view's document gives the title.
    explicit CChildFrame(CView* view);

    // Null once the view is gone.
    CView* GetView() const;
    CDocument* GetDocument() const;
    // Whether the frame opens maximised when no document window is active.
    virtual bool OpensMaximised() const { return false; }

protected:
    void closeEvent(QCloseEvent* event) override;
};
