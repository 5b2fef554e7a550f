#pragma once
// The drum-map control of the Drum Set dialog: a picture of a percussion
// staff with its 25 staff positions as boxes, the General MIDI percussion
// keys 35..81 as labelled boxes beside it, and a line from every connected
// staff position to its key. The user drags from a box of one kind to a box
// of the other to connect them, right-clicks a staff position to disconnect
// it and Shift+clicks (or Shift+drags) to hear a key.
//
// Drawn double-buffered: the picture and the labels in a static buffer,
// copied into a work buffer that takes the lines and the rubber band, which
// is then copied to the window.

#include "vovdoc/commands/drum_track_command.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

class CDrumMapCtrl : public QWidget
{
public:
    static constexpr int kControlId = 1088;
    static constexpr int kWidth = 460; // pixels of the drawing area
    static constexpr int kHeight = 400;
    static constexpr int kFirstKey = 35; // General MIDI percussion keys
    static constexpr int kLastKey = 81;
    static constexpr int kSoundVelocity = 85;
    static constexpr QRgb kBackground = 0xFFFFFFFF;
    static constexpr QRgb kInk = 0xFF000000;
    static constexpr QRgb kHighlight = 0xFFFF0000;

    // One box: a drum key's (`staff` false) or a staff position's.
    struct Item {
        QRect rect;
        int key = 0;   // the drum key; for a staff position the connected one
        int index = 0; // the key's item index, or the staff position
        bool staff = false;
        std::vector<QPoint> points; // connection points
    };
    // An item named by kind and index; none when index < 0.
    struct ItemRef {
        bool staff = false;
        int index = -1;
        bool IsNone() const { return index < 0; }
        bool operator==(const ItemRef&) const = default;
    };

    explicit CDrumMapCtrl(QWidget* parent);

    // The 25 keys the control edits (entry i: staff position i).
    void SetKeys(const DrumSetKeys& keys);
    const DrumSetKeys& Keys() const { return m_aKeys; }
    // The default drum set; repaints.
    void LoadDefault();
    bool IsComplete() const;

    const std::vector<Item>& DrumItems() const { return m_aDrumItems; }
    const std::vector<Item>& StaffItems() const { return m_aStaffItems; }
    // The item under `point`; none when there is none.
    ItemRef ItemAt(QPoint point) const;
    bool IsDragging() const { return m_bDragging; }
    ItemRef Pressed() const { return m_Pressed; }
    ItemRef Hover() const { return m_Hover; }
    int SoundingKey() const { return m_nSoundingKey; }
    // What the control shows now, as its buffers make it.
    QImage Render();
    // The picture of the staff.
    const QImage& Picture() const { return m_Picture; }
    QRect PictureRect() const { return m_rcPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void buildItems();
    const Item* item(ItemRef ref) const;
    bool isHighlighted(ItemRef ref) const;
    void drawStatic();
    void drawDynamic(QImage& target);
    void setPressed(ItemRef pressed);
    void setHover(ItemRef hover);
    void cancelDrag();
    void soundAt(QPoint point);
    void stopSounding();
    // The connection point pair of a staff item and a drum item closest
    // horizontally.
    static std::pair<QPoint, QPoint> closestPoints(const Item& staff, const Item& drum);

    DrumSetKeys m_aKeys{};
    std::vector<Item> m_aDrumItems;
    std::vector<Item> m_aStaffItems;
    std::array<int, 128> m_anKeyMap{}; // drum key -> drum item index, -1 none
    std::array<std::string, kLastKey - kFirstKey + 1> m_astrNames;
    ItemRef m_Pressed;
    ItemRef m_Hover;
    bool m_bDragging = false;
    int m_nSoundingKey = 0;
    QImage m_Picture;
    QRect m_rcPicture;
    QImage m_StaticBuffer;
    QImage m_WorkBuffer;
    bool m_bStaticValid = false;
};
