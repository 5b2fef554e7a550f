// One running copy per user and display session: the socket's name follows
// the display, so that two sessions of one user each keep a copy of their
// own; and a later start whose files the running copy does not take in
// time (a copy that is stopped, here a socket that never answers) is told
// so, rather than ending as if they were delivered.

#include "app/single_instance.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace
{

// Sets an environment variable for the test's time (none: unset).
class EnvironmentScope
{
public:
    EnvironmentScope(const char* name, std::optional<std::string> value) : m_strName(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        set(value);
    }
    ~EnvironmentScope() { set(m_Old); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(m_strName.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_strName.c_str());
    }
    std::string m_strName;
    std::optional<std::string> m_Old;
};

// A socket at `path` that takes connections into its queue and never reads
// or answers them, as a copy of the program that is stopped.
class SilentListener
{
public:
    explicit SilentListener(const std::string& path)
    {
        m_nSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_bListening =
            m_nSocket >= 0 &&
            ::bind(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_nSocket, 4) == 0;
    }
    ~SilentListener()
    {
        if (m_nSocket >= 0)
            ::close(m_nSocket);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool Listening() const { return m_bListening; }

private:
    int m_nSocket = -1;
    bool m_bListening = false;
};

class SingleInstance : public ::testing::Test
{
protected:
    QTemporaryDir m_Runtime;
    EnvironmentScope m_RuntimeFolder{"XDG_RUNTIME_DIR", m_Runtime.path().toStdString()};
    EnvironmentScope m_Wayland{"WAYLAND_DISPLAY", std::nullopt};
};

} // namespace

TEST(DisplayKeys, NameTheDisplaySession)
{
    struct Row {
        const char* name;
        const char* wayland;
        const char* x11;
        const char* key;
    };
    const Row rows[] = {
        {"X display", nullptr, ":0", "x11-:0"},
        {"a screen of it is the same server", nullptr, ":0.1", "x11-:0"},
        {"another display", nullptr, ":1", "x11-:1"},
        {"a remote display keeps its host", nullptr, "localhost:10.0", "x11-localhost:10"},
        {"Wayland comes first", "wayland-0", ":0", "wayland-wayland-0"},
        {"an absolute Wayland socket", "/run/user/1000/wayland-1", nullptr,
         "wayland-%2Frun%2Fuser%2F1000%2Fwayland-1"},
        {"a percent sign stays apart from the escapes", nullptr, ":7%2F", "x11-:7%252F"},
        {"no display", nullptr, nullptr, "none"},
        {"empty values are not set", "", "", "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DisplayKey(row.wayland, row.x11), row.key);
    }
}

// Each display session has its own socket in the user's runtime folder, so
// a start on another display is a first copy of its own.
TEST_F(SingleInstance, EachDisplayHasACopyOfItsOwn)
{
    std::string first;
    {
        const EnvironmentScope display("DISPLAY", ":41.0");
        first = CSingleInstance::SocketPath();
        EXPECT_EQ(first, m_Runtime.path().toStdString() + "/orvanta/instance-x11-:41");
        CSingleInstance copy;
        ASSERT_EQ(copy.ClaimOrHandOver({}), CSingleInstance::Claim::First);
        const EnvironmentScope other("DISPLAY", ":42");
        EXPECT_NE(CSingleInstance::SocketPath(), first);
        CSingleInstance secondSession;
        EXPECT_EQ(secondSession.ClaimOrHandOver({}), CSingleInstance::Claim::First)
            << "a copy on another display does not take this one's files";
    }
}

// A socket name too long for the system is shortened to the display key's
// hash, which still tells displays apart.
TEST_F(SingleInstance, ALongDisplayNameStillFitsASocket)
{
    const std::string longName(200, 'w');
    const EnvironmentScope wayland("WAYLAND_DISPLAY", longName);
    const std::string path = CSingleInstance::SocketPath();
    EXPECT_LE(path.size(), 107u);
    const EnvironmentScope other("WAYLAND_DISPLAY", longName + "x");
    EXPECT_NE(CSingleInstance::SocketPath(), path);
}

// A running copy that takes the connection but never says it has the files
// (stopped, or busy past the time allowed) leaves the later start to open
// them itself: the claim says the files were not taken.
TEST_F(SingleInstance, ACopyThatDoesNotAnswerDoesNotTakeTheFiles)
{
    const EnvironmentScope display("DISPLAY", ":43");
    const std::string path = CSingleInstance::SocketPath();
    ASSERT_FALSE(path.empty());
    const SilentListener stopped(path);
    ASSERT_TRUE(stopped.Listening());
    CSingleInstance later(std::chrono::milliseconds(200));
    EXPECT_EQ(later.ClaimOrHandOver({"/music/Sonata.vov"}), CSingleInstance::Claim::Unanswered);
}

// A copy that ends stops listening before anything else: a start meanwhile
// becomes the first copy and opens its files itself, rather than handing
// them to a copy that would take them only to end.
TEST_F(SingleInstance, AStartWhileTheCopyEndsOpensItsOwnFiles)
{
    const EnvironmentScope display("DISPLAY", ":44");
    CSingleInstance ending;
    ASSERT_EQ(ending.ClaimOrHandOver({}), CSingleInstance::Claim::First);
    bool received = false;
    ending.SetReceiver([&](const std::vector<std::string>&) { received = true; });
    ending.StopListening();
    CSingleInstance later(std::chrono::milliseconds(200));
    EXPECT_EQ(later.ClaimOrHandOver({"/music/Sonata.vov"}), CSingleInstance::Claim::First);
    EXPECT_FALSE(received);
}
