#pragma once
// The Transpose sheet's preview control: paints DrawTransposePreview
// through an image in memory on every paint.

#include <QWidget>

class CTransposePreviewWidget : public QWidget
{
public:
    explicit CTransposePreviewWidget(QWidget* parent = nullptr);

    void SetPreview(int type, int clefPosition, int key);
    int Type() const { return m_nType; }
    int ClefPosition() const { return m_nClef; }
    int Key() const { return m_nKey; }

    // The preview at the control's size, as the screen shows it.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nType = 1;
    int m_nClef = 1;
    int m_nKey = 0;
};
