#pragma once
// The score view as the window of its MIDI document's playback
// notifications: a notification (the notes to draw have changed) repaints
// the view on its own thread, where the page's paint draws the playing
// notes, after the window's own handler (when it has one) has seen the
// message. Post may be called from any thread.

#include "platform/message_target.h"

#include <functional>

class QWidget;

class CViewMessageTarget final : public platform::IMessageTarget
{
public:
    using Handler = std::function<void(std::uint32_t message)>;

    // `widget` outlives the target's registration; `handler` (may be empty)
    // runs on the widget's thread while the widget lives.
    explicit CViewMessageTarget(QWidget& widget, Handler handler = {})
        : m_Widget(widget), m_Handler(std::move(handler))
    {
    }
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override;

private:
    QWidget& m_Widget;
    Handler m_Handler;
};
