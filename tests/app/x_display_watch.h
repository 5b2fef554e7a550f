#pragma once
// The test's X display watched through the server's own events: windows
// that come, go or are renamed, and drawing anywhere on the screen. A
// window test waits on these instead of asking the display again and again
// on the clock.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

class CXDisplayWatch
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Watches `display` (":n"); not Connected() when it cannot.
    explicit CXDisplayWatch(const std::string& display);
    ~CXDisplayWatch();
    CXDisplayWatch(const CXDisplayWatch&) = delete;
    CXDisplayWatch& operator=(const CXDisplayWatch&) = delete;

    bool Connected() const { return m_pConnection != nullptr; }

    // The top-level windows on the screen now, oldest first.
    std::vector<std::uint32_t> Windows();
    // A window's name (its UTF-8 name where it has one); its width in
    // pixels, -1 when it is gone.
    std::string Name(std::uint32_t window);
    int Width(std::uint32_t window);
    // Whether `window` is on the screen.
    bool Shown(std::uint32_t window);

    // Counts of the windows that came, went, changed their size or were
    // renamed, and of the drawing on the screen, with every event the
    // server has sent so far. A test takes a count, looks at the display,
    // and when it did not find what it looks for waits for the count to
    // pass the one it took: what happened meanwhile is not lost.
    std::uint64_t WindowChanges();
    // Of those, the windows that left the screen.
    std::uint64_t WindowsGone();
    std::uint64_t Drawings();
    // The screen as it shows now: `width` x `height` pixels of 32 bits,
    // blue, green, red and an unused byte in that order, row by row; empty
    // when the server gives none (a screen of another depth).
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
    };
    Picture Capture();

    // Waits until WindowChanges() passes `seen`; false at `deadline`.
    bool WaitForWindowChange(std::uint64_t seen, Deadline deadline);
    // Waits until WindowsGone() passes `seen`; false at `deadline`.
    bool WaitForWindowGone(std::uint64_t seen, Deadline deadline);
    // Waits until Drawings() passes `seen`; false at `deadline`.
    bool WaitForDrawing(std::uint64_t seen, Deadline deadline);

private:
    // Reads the events that are there, waiting for one until `deadline`
    // when none is; false at the deadline.
    bool readEvents(Deadline deadline);
    // Reads every event the server has sent until now.
    void readSentEvents();
    void watchWindow(std::uint32_t window);
    std::uint32_t atom(const char* name);

    xcb_connection_t* m_pConnection = nullptr;
    std::uint32_t m_nRoot = 0;
    std::uint32_t m_nDamage = 0;
    std::uint8_t m_nDamageEvent = 0;
    std::uint32_t m_nNetWmName = 0;
    std::uint32_t m_nUtf8String = 0;
    std::uint64_t m_nWindowChanges = 0;
    std::uint64_t m_nWindowsGone = 0;
    std::uint64_t m_nDrawings = 0;
};
