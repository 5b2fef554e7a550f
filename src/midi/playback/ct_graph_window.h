#pragma once
// CGrCtGraphWindow: the live window of a controller graph, a child of the
// score view. It forwards its size, paint and mouse to the graph and shows
// the plot cursor inside the plot.

#include "midi/playback/ct_graph.h"

#include <QWidget>

class CGrCtGraphWindow : public QWidget, public IGraphWindow
{
public:
    CGrCtGraphWindow(CGrCtGraph& graph, QWidget* parent);
    ~CGrCtGraphWindow() override;

    // The graph shown; null once detached.
    CGrCtGraph* Graph() const { return m_pGraph; }
    // The graph is going: the window shows and edits nothing more.
    void Detach();

    void InvalidateGraph() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showCursor();

    CGrCtGraph* m_pGraph;
};
