#pragma once
// The owner-drawn items of the voice menu: "Voice n" (or "All") with the
// voice's colour in a sunken square at the right, a check mark at the left
// for the current voice, in the highlight colours while selected. A menu
// shows them through MakeVoiceItem.

#include <QColor>
#include <QSize>

class QObject;
class QPainter;
class QPalette;
class QRect;
class QWidgetAction;

inline constexpr int IDS_VOICE_ITEM = 24696;
inline constexpr int IDS_VOICE_ALL = 24755;
// Item data 5 stands for all voices.
inline constexpr int kVoiceItemAll = 5;
inline constexpr int kVoiceItemWidth = 64;

// 64 pixels wide and one menu bar high.
QSize MeasureVoiceItem(int menuBarHeight);

// Draws item `data` in `rect`.
void DrawVoiceItem(QPainter& painter, const QRect& rect, int data, bool selected, bool checked,
                   const QColor& voice, const QPalette& palette);

// A menu entry that draws itself as a voice item; triggered as any action.
QWidgetAction* MakeVoiceItem(QObject* parent, int data, const QColor& voice, bool checked,
                             int menuBarHeight);
