#include "app/termination_signal.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The pair of sockets the handler writes to and the event loop reads from;
// -1 while no handler is installed.
std::array<int, 2> g_anWake = {-1, -1};
struct sigaction g_PreviousTerm{};
struct sigaction g_PreviousInt{};

void onTerminationSignal(int /*signal*/)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full socket already wakes the
    // loop, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_anWake[0], &byte, 1);
}

} // namespace

CTerminationSignal::CTerminationSignal(std::function<void()> onSignal)
    : m_fnOnSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_anWake.data()) != 0) {
        g_anWake = {-1, -1};
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(g_anWake[1], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] {
        char bytes[16];
        while (::read(g_anWake[1], bytes, sizeof bytes) > 0) {
        }
        m_fnOnSignal();
    });
    struct sigaction action{};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_PreviousTerm);
    ::sigaction(SIGINT, &action, &g_PreviousInt);
}

CTerminationSignal::~CTerminationSignal()
{
    if (g_anWake[0] < 0)
        return;
    ::sigaction(SIGTERM, &g_PreviousTerm, nullptr);
    ::sigaction(SIGINT, &g_PreviousInt, nullptr);
    m_pNotifier.reset();
    ::close(g_anWake[0]);
    ::close(g_anWake[1]);
    g_anWake = {-1, -1};
}
