/*
 * Repeats an action at growing speed while active. Start resets the count and period without
 * running the action, so the first repeat comes after 7 ticks of 5 ms, about 35 ms.
 */
#include "midi/console/auto_repeat.h"

#include <algorithm>

CAutoRepeat::CAutoRepeat(std::function<void()> action) : m_fnAction(std::move(action))
{
    m_Timer.setInterval(kTickMs);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { Tick(); });
}

void CAutoRepeat::Start()
{
    m_nTicks = 0;
    m_nPeriod = kFirstPeriod;
    m_bInside = true;
    m_bActive = true;
    m_Timer.start();
}

void CAutoRepeat::Stop()
{
    if (!m_bActive)
        return;
    m_Timer.stop();
    m_bActive = false;
}

void CAutoRepeat::Tick()
{
    if (!m_bActive || !m_bInside)
        return;
    if (++m_nTicks < m_nPeriod)
        return;
    m_nTicks = 0;
    // 7, 3, 1, 1, ...: the repeats come faster, then at every tick.
    m_nPeriod = std::max(1, m_nPeriod - (m_nPeriod + 1) / 2);
    // Runs last, so the action may call Stop or Start.
    if (m_fnAction)
        m_fnAction();
}
