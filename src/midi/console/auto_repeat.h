#pragma once
// CAutoRepeat: press and hold beside a scroll bar's thumb. A 5 ms timer
// ticks; the action runs after 7 ticks, then after 3 more, then at every
// tick, while the pointer is inside the owner. Tests call Tick directly.

#include <QTimer>
#include <functional>

class CAutoRepeat
{
public:
    static constexpr int kTickMs = 5;      // the timer's period, in milliseconds
    static constexpr int kFirstPeriod = 7; // ticks before the first repeat

    explicit CAutoRepeat(std::function<void()> action);

    void Start();
    void Stop();
    // One timer tick.
    void Tick();
    // Whether the pointer is inside the owner: outside, ticks do nothing.
    void SetInside(bool inside) { m_bInside = inside; }
    bool IsActive() const { return m_bActive; }
    int Period() const { return m_nPeriod; }

private:
    std::function<void()> m_fnAction;
    int m_nTicks = 0;
    int m_nPeriod = kFirstPeriod;
    bool m_bInside = true;
    bool m_bActive = false;
    QTimer m_Timer;
};
