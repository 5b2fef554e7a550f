#pragma once
// The score view as the window of its MIDI document's playback
// notifications: a notification (the notes to draw have changed) repaints
// the view on its own thread, where the page's paint draws the playing
// notes. Post may be called from any thread.

#include "platform/message_target.h"

class QWidget;

class CViewMessageTarget final : public platform::IMessageTarget
{
public:
    // `widget` outlives the target's registration.
    explicit CViewMessageTarget(QWidget& widget) : m_Widget(widget) {}
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;

private:
    QWidget& m_Widget;
};
