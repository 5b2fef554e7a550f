#pragma once
// The view of a score document that has no score to draw (the score view
// needs one): a blank page on the desk, in the frame titled with the
// score's name.
//
// When the environment sets ORVANTA_REPORT_FIRST_PAINT, the first paint of
// each document window writes "first-paint <title>" to standard output, so
// that start-up can be timed up to the first document on screen and a test
// sees each document appear.

#include "app/view.h"

class CEmptyScoreView : public CView
{
public:
    explicit CEmptyScoreView(CDocument& document);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bPainted = false;
};

// Writes the first-paint line of `document` when the environment asks for it.
void ReportFirstPaint(const CDocument* document);
