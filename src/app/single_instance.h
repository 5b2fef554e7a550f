#pragma once
// One running copy of the program per user. The first start listens on a
// local socket in the user's runtime folder; a later start hands the files
// of its command line to it, whole and as absolute paths, and ends. A socket
// left by a copy that was killed answers nobody: it is removed and the new
// start becomes the first.

#include <QObject>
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
        Failed,     // neither (no runtime folder, no socket): run alone
    };
    using Receiver = std::function<void(const std::vector<std::string>& files)>;

    CSingleInstance();
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Becomes the first copy, or hands `files` over to the copy running.
    Claim ClaimOrHandOver(const std::vector<std::string>& files);
    // Called on the user-interface thread with the files of each later start
    // (none when it had no files: the window only comes to the front).
    void SetReceiver(Receiver receiver) { m_fnReceiver = std::move(receiver); }

    // The socket of the user's first copy: "instance" in the folder
    // "orvanta" of $XDG_RUNTIME_DIR, or in the private temporary folder when
    // there is no runtime folder. Empty when neither can be made.
    static std::string SocketPath();

private:
    bool listen(const std::string& path);
    enum class Delivery {
        Delivered,     // the running copy has the files, or will read them
        NobodyListens, // the socket is left from a copy that ended
        Lost,          // a copy listens but the files did not reach it
    };
    Delivery handOver(const std::string& path, const std::vector<std::string>& files);
    void accept();

    std::unique_ptr<QObject> m_pContext; // owns the server and the connections
    QLocalServer* m_pServer = nullptr;
    Receiver m_fnReceiver;
};

// The names of a command line as the first copy opens them: one pair of
// surrounding quotes dropped, then made absolute against the current folder.
std::vector<std::string> HandOverNames(const std::vector<std::string>& arguments);
