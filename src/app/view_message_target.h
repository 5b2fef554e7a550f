#pragma once
// The score view as the window of its MIDI document's playback
// notifications: each message, with its parameters, goes to the window's
// handler on the widget's thread (which repaints what it shows); without a
// handler the view is repainted. Post may be called from any thread.

#include "platform/message_target.h"

#include <functional>

class QWidget;

class CViewMessageTarget final : public platform::IMessageTarget
{
public:
    using Handler =
        std::function<void(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)>;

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
