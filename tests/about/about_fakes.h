#pragma once
// Doubles of the About box's services: timers fired by hand, a sound and a
// playback that record what they were asked.

#include "about/sound_playback_pause.h"
#include "about/window_timer.h"
#include "platform/wave_sound.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace about_fakes
{

class ManualTimer final : public IWindowTimer
{
public:
    void Start(std::chrono::milliseconds period, std::function<void()> fire) override
    {
        m_Period = period;
        m_fnFire = std::move(fire);
        m_bActive = true;
    }
    void Stop() override { m_bActive = false; }
    // What the event loop does when the period is over: only a running
    // timer fires.
    void Fire()
    {
        if (m_bActive)
            m_fnFire();
    }

    std::chrono::milliseconds m_Period{0};
    bool m_bActive = false;

private:
    std::function<void()> m_fnFire;
};

// Makes ManualTimers and keeps a pointer to each (owned by its window).
class ManualTimers
{
public:
    WindowTimerMaker Maker()
    {
        return [this] {
            auto timer = std::make_unique<ManualTimer>();
            m_apTimers.push_back(timer.get());
            return timer;
        };
    }
    std::vector<ManualTimer*> m_apTimers;
};

// Plays nothing; refuses the first `m_nRefusals` plays, as a busy device.
class RecordingSound final : public platform::IWaveSound
{
public:
    bool Play(std::span<const std::uint8_t> /*wave*/) override
    {
        m_aCalls.push_back("play");
        if (m_nRefusals > 0) {
            --m_nRefusals;
            return false;
        }
        return true;
    }
    void Stop() override { m_aCalls.push_back("stop"); }

    int m_nRefusals = 0;
    std::vector<std::string> m_aCalls;
};

class RecordingPlayback final : public ISoundPlaybackPause
{
public:
    explicit RecordingPlayback(std::vector<std::string>& calls) : m_aCalls(calls) {}
    bool PausePlaybackForSound() override
    {
        m_aCalls.push_back("pause");
        return m_bPlaying;
    }
    void ReleaseMidiOutputs() override { m_aCalls.push_back("release"); }
    void ResumePlaybackAfterSound() override { m_aCalls.push_back("resume"); }

    bool m_bPlaying = true;

private:
    std::vector<std::string>& m_aCalls;
};

} // namespace about_fakes
