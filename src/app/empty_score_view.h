#pragma once
// The view of a score document until the score view draws the notation: a
// blank page on the desk, in the frame titled with the score's name.
//
// When the environment sets ORVANTA_REPORT_FIRST_PAINT, the first paint of a
// document window in the process writes "first-paint <title>" to standard
// output, so that start-up can be timed up to the first document on screen.

#include "app/view.h"

class CEmptyScoreView : public CView
{
public:
    explicit CEmptyScoreView(CDocument& document);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Writes the first-paint line when asked for and not written yet.
void ReportFirstPaint(const CDocument* document);
