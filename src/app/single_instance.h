#pragma once
// One running copy of the program per user and display session. The first
// start listens on a local socket in the user's runtime folder, named after
// the display its windows show on; a later start on the same display hands
// the files of its command line to it, whole and as absolute paths, and ends
// once the running copy has said it took them. A copy on another display
// (another session of the same user) is a copy of its own. A socket left by
// a copy that was killed answers nobody: it is removed and the new start
// becomes the first.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

class CSingleInstance
{
public:
    enum class Claim {
        First,      // this start listens: it is the program
        HandedOver, // another copy took the files: this start ends
        Unanswered, // a copy listens but did not say it took the files in
                    // time (stopped or busy): run alone, and say so
        Failed,     // neither (no runtime folder, no socket): run alone
    };
    using Receiver = std::function<void(const std::vector<std::string>& files)>;

    // How long a later start waits for the running copy to say it took the
    // files; the running copy answers from its event loop.
    static constexpr std::chrono::milliseconds kHandOverTimeout{10000};

    explicit CSingleInstance(std::chrono::milliseconds handOverTimeout = kHandOverTimeout);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Becomes the first copy, or hands `files` over to the copy running.
    Claim ClaimOrHandOver(const std::vector<std::string>& files);
    // Called on the user-interface thread with the files of each later start
    // (none when it had no files: the window only comes to the front).
    void SetReceiver(Receiver receiver) { m_fnReceiver = std::move(receiver); }
    // The program ends: later starts find nobody listening and become the
    // first copy themselves; files on their way in are dropped unanswered,
    // so that their start opens them.
    void StopListening();

    // The socket of the user's first copy on this display: "instance-" and
    // the display's key (DisplayKey) in the folder "orvanta" of
    // $XDG_RUNTIME_DIR, or in the private temporary folder when there is no
    // runtime folder. Empty when neither can be made.
    static std::string SocketPath();

private:
    bool listen(const std::string& path);
    enum class Delivery {
        Delivered,     // the running copy said it has the files
        NobodyListens, // the socket is left from a copy that ended
        Unanswered,    // the files went out, but no answer came in time
        Lost,          // a copy listens but the files did not reach it
    };
    Delivery handOver(const std::string& path, const std::vector<std::string>& files);
    void accept();

    std::chrono::milliseconds m_HandOverTimeout;
    std::unique_ptr<QObject> m_pContext; // owns the server and the connections
    QLocalServer* m_pServer = nullptr;
    Receiver m_fnReceiver;
};

// The display session a copy's windows show on, as part of a file name:
// "wayland-" and the Wayland display when there is one, else "x11-" and the
// X display without its screen number (the screens of one server are one
// session), else "none"; a '/' or '%' in the name is written as %2F or %25.
// `wayland` and `x11` are the values of WAYLAND_DISPLAY and DISPLAY (null
// or empty: not set).
std::string DisplayKey(const char* wayland, const char* x11);

// The names of a command line as the first copy opens them: one pair of
// surrounding quotes dropped, then made absolute against the current folder.
std::vector<std::string> HandOverNames(const std::vector<std::string>& arguments);
