#pragma once
// The console's bitmap buttons: CStateBitmapButton draws one of three
// display states (normal and pressed image each, a disabled image, and a
// mask under every image); CToggleBitmapButton is the Mute, Solo and Lock
// button, whose pressed image follows an on/off flag each click flips.
// Images come from the resource cache; their alpha is the mask, an extra
// mask bitmap is drawn first when one is set. A double click counts as
// another click, so quick repeated clicks each count.

#include <QAbstractButton>
#include <array>
#include <functional>

class QPixmap;

class CStateBitmapButton : public QAbstractButton
{
public:
    CStateBitmapButton(QWidget* parent, int id);

    int GetDlgCtrlID() const { return m_nId; }
    void SetDlgCtrlID(int id) { m_nId = id; }
    // Ids of 0 are skipped; true when every id asked for was found (normal
    // and pressed of state 0 are required).
    bool SetBitmaps(int normal0, int pressed0, int normal1 = 0, int pressed1 = 0, int normal2 = 0,
                    int pressed2 = 0);
    void SetDisabledBitmaps(int state0, int state1 = 0, int state2 = 0);
    void SetMask(int id);
    // 0..2; other values and the current state are ignored.
    void SetState(int state);
    int GetState() const { return m_nState; }
    // The image the button draws now.
    const QPixmap* CurrentImage() const;

    // The click, with the button's id (the parent's command).
    std::function<void(int id)> m_fnClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The image when the button is not held down and not disabled.
    virtual bool ShowsPressed() const;
    void nextCheckState() override {}

    std::array<const QPixmap*, 3> m_apNormal{};
    std::array<const QPixmap*, 3> m_apPressed{};
    std::array<const QPixmap*, 3> m_apDisabled{};
    const QPixmap* m_pMask = nullptr;
    int m_nState = 0;
    int m_nId;
};

class CToggleBitmapButton : public CStateBitmapButton
{
public:
    using CStateBitmapButton::CStateBitmapButton;

    bool IsOn() const { return m_bOn; }
    void SetOn(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool ShowsPressed() const override { return m_bOn; }

private:
    bool m_bOn = false;
};

// Draws `image` into `target` of `painter`: through `mask` first when there
// is one (the mask darkens, the image adds), stretched when the sizes differ.
void DrawMaskedImage(class QPainter& painter, const QRect& target, const QPixmap* image,
                     const QPixmap* mask);
