#include "app/single_instance.h"

#include "app/instance_message.h"
#include "vovdoc/stave_temp_files.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{

// How long a connection to a socket may take before nobody is taken to be
// listening.
constexpr int kConnectTimeoutMs = 2000;
// How long two starts at once wait for each other's claim.
constexpr int kClaimLockTimeoutMs = 15000;
// A connection that sends nothing useful for this long is dropped.
constexpr int kReceiveTimeoutMs = 10000;
// The acknowledgement the first copy sends once it has the files.
constexpr char kAcknowledge = '\x06';
// The longest socket path the system takes (sockaddr_un's sun_path, less
// its terminating NUL); a longer display key is shortened to a hash.
constexpr std::size_t kMaxSocketPath = 107;

// FNV-1a over the bytes of `text`, for a display key too long for a path.
std::uint64_t hashOf(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string escapedName(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::string runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return PrivateTempFolder();
    const std::string folder = std::string{runtime} + "/orvanta";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    return folder;
}

} // namespace

CSingleInstance::CSingleInstance(std::chrono::milliseconds handOverTimeout)
    : m_HandOverTimeout(handOverTimeout), m_pContext(std::make_unique<QObject>())
{
}

CSingleInstance::~CSingleInstance() = default;

std::string DisplayKey(const char* wayland, const char* x11)
{
    if (wayland != nullptr && wayland[0] != '\0')
        return "wayland-" + escapedName(wayland);
    if (x11 == nullptr || x11[0] == '\0')
        return "none";
    // ":0.1" and ":0" are one server: the screen number after the display
    // number's dot goes.
    std::string_view display(x11);
    const std::size_t colon = display.rfind(':');
    if (colon != std::string_view::npos) {
        const std::size_t dot = display.find('.', colon);
        if (dot != std::string_view::npos)
            display = display.substr(0, dot);
    }
    return "x11-" + escapedName(display);
}

std::string CSingleInstance::SocketPath()
{
    const std::string folder = runtimeFolder();
    if (folder.empty())
        return {};
    const std::string key = DisplayKey(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    std::string path = folder + "/instance-" + key;
    if (path.size() > kMaxSocketPath) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashOf(key)));
        path = folder + "/instance-" + hash;
    }
    return path;
}

CSingleInstance::Claim CSingleInstance::ClaimOrHandOver(const std::vector<std::string>& files)
{
    const std::string path = SocketPath();
    if (path.empty())
        return Claim::Failed;
    // Two starts at once take turns: the second finds the first listening.
    QLockFile lock(QString::fromStdString(path + ".lock"));
    if (!lock.tryLock(kClaimLockTimeoutMs))
        return Claim::Failed;
    if (listen(path))
        return Claim::First;
    switch (handOver(path, files)) {
    case Delivery::Delivered:
        return Claim::HandedOver;
    case Delivery::Unanswered:
        return Claim::Unanswered;
    case Delivery::Lost:
        // A copy runs but did not take the files: this start runs alone
        // rather than take the socket from under it.
        return Claim::Failed;
    case Delivery::NobodyListens:
        break;
    }
    // A socket nobody listens on was left by a copy that ended abnormally.
    QLocalServer::removeServer(QString::fromStdString(path));
    return listen(path) ? Claim::First : Claim::Failed;
}

void CSingleInstance::StopListening()
{
    // The context owns the server (which removes its socket as it goes) and
    // the connections still reading.
    m_pServer = nullptr;
    m_pContext = std::make_unique<QObject>();
    m_fnReceiver = nullptr;
}

bool CSingleInstance::listen(const std::string& path)
{
    // No socket options: with them Qt binds in a folder of its own and
    // renames the socket into place, over a running copy's. The folder is
    // the user's alone, which keeps others out.
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(QString::fromStdString(path)))
        return false;
    // From here the context owns it.
    server->setParent(m_pContext.get());
    m_pServer = server.release();
    QObject::connect(m_pServer, &QLocalServer::newConnection, m_pServer, [this] { accept(); });
    return true;
}

CSingleInstance::Delivery CSingleInstance::handOver(const std::string& path,
                                                    const std::vector<std::string>& files)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError ||
                       error == QLocalSocket::ServerNotFoundError
                   ? Delivery::NobodyListens
                   : Delivery::Lost;
    }
    const std::string message = EncodeHandOver(files);
    socket.write(message.data(), static_cast<qint64>(message.size()));
    const int timeout = static_cast<int>(m_HandOverTimeout.count());
    if (!socket.waitForBytesWritten(timeout) && socket.bytesToWrite() > 0)
        return Delivery::Unanswered;
    // The first copy answers once it has the whole message, and may close
    // the connection at once: the answer counts when it arrived, however the
    // wait ended. Only the answer tells that the files arrived: a copy that
    // is stopped, or busy past the timeout, has not taken them, and this
    // start goes away from the connection, so that the copy does not open
    // them too once it comes back.
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(timeout))
            break;
    }
    char answer = 0;
    if (socket.bytesAvailable() < 1 || socket.read(&answer, 1) != 1) {
        socket.abort();
        return Delivery::Unanswered;
    }
    return answer == kAcknowledge ? Delivery::Delivered : Delivery::Lost;
}

void CSingleInstance::accept()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        socket->setParent(m_pContext.get());
        auto buffer = std::make_shared<std::string>();
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        QObject::connect(timeout, &QTimer::timeout, socket, &QObject::deleteLater);
        timeout->start(kReceiveTimeoutMs);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            const QByteArray bytes = socket->readAll();
            buffer->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            std::vector<std::string> files;
            switch (DecodeHandOver(*buffer, files)) {
            case HandOverStatus::Incomplete:
                return;
            case HandOverStatus::Malformed:
                socket->abort();
                socket->deleteLater();
                return;
            case HandOverStatus::Complete:
                break;
            }
            // A start that stopped waiting (it has gone from the connection)
            // opens the files itself: they are not opened here as well.
            socket->write(&kAcknowledge, 1);
            const bool answered =
                socket->state() == QLocalSocket::ConnectedState && socket->flush();
            socket->disconnectFromServer();
            if (!answered)
                return;
            // The files are opened after this handler: opening may run a
            // message box of its own.
            if (m_fnReceiver)
                QTimer::singleShot(0, m_pContext.get(),
                                   [this, files = std::move(files)] { m_fnReceiver(files); });
        });
    }
}

std::vector<std::string> HandOverNames(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    for (const std::string& argument : arguments) {
        const std::string name = StripHandOverQuotes(argument);
        if (name.empty())
            continue;
        // The bytes of the name are kept as they are: a path need not be
        // UTF-8.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(name, error);
        names.push_back(error ? name : absolute.string());
    }
    return names;
}
