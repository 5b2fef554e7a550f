#pragma once
// A request to end the program from outside (SIGTERM, as a session that logs
// out sends it, or SIGINT from a terminal) closes the main window as the
// user would: the bar layouts and settings are kept, and modified documents
// are asked about. The signal itself only wakes the event loop.

#include <functional>
#include <memory>

class QSocketNotifier;

class CTerminationSignal
{
public:
    // Installs the handlers; `onSignal` runs on the user-interface thread.
    explicit CTerminationSignal(std::function<void()> onSignal);
    // Puts the previous handlers back.
    ~CTerminationSignal();
    CTerminationSignal(const CTerminationSignal&) = delete;
    CTerminationSignal& operator=(const CTerminationSignal&) = delete;

private:
    std::function<void()> m_fnOnSignal;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
