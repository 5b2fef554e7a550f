// The application object of the tests that draw, measure fonts or show
// widgets, made once before the first case: a test program lists this file
// among its sources. Settings, data and state go to a temporary folder, never
// to the user's own.

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class QtTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_folder->isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            setenv(name, m_folder->filePath(QString::fromLatin1(name)).toLocal8Bit().constData(),
                   1);
        // The widget tests need no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }

    void TearDown() override
    {
        m_application.reset();
        m_folder.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "orvanta_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new QtTestApplication);

} // namespace
