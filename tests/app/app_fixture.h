#pragma once
// A fresh application for each test, started as the program starts it but
// headless: the settings file, the data, state, runtime and temporary
// folders lie in the test's own temporary folder; messages and questions are
// answered by script; the later subsystems' seams record every call into one
// log, beside the messages shown, so that a test reads the order of
// start-up's steps.

#include "app/app.h"
#include "app/app_seams.h"
#include "platform/message_box.h"
#include "platform/settings_test_file.h"
#include "scripted_dialogs.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTemporaryDir;

// Every seam of the later subsystems, recording its calls.
class RecordingSeams : public IMidiStartup,
                       public ISplashAndAbout,
                       public ICursorLibrary,
                       public IScanner,
                       public IScoreMidiLink,
                       public IPaletteBars
{
public:
    explicit RecordingSeams(std::vector<std::string>& log) : m_Log(log) {}
    AppSeams Seams();

    // IMidiStartup
    std::optional<std::string> InitTimerDll() override;
    void SetTimerMessageTarget(platform::IMessageTarget& /*frame*/) override
    {
        m_Log.push_back("timer target");
    }
    void StartBackgroundLoads() override { m_Log.push_back("background loads"); }
    void CloseTimerDll() override { m_Log.push_back("close timer"); }
    void LoadInstrumentNamesSetting() override { m_Log.push_back("instrument names"); }
    int CountMidiInputDevices() override;
    void OpenMidiInputs(std::uint32_t mask) override;
    void CloseMidiInputs() override { m_Log.push_back("close inputs"); }
    // ISplashAndAbout
    void ShowSplash() override { m_Log.push_back("splash"); }
    void CloseSplash() override { m_Log.push_back("close splash"); }
    void ShowAboutBox(bool splashMode) override;
    // ICursorLibrary
    bool Load() override;
    void Free() override { m_Log.push_back("free cursors"); }
    // IScanner
    bool IsTwainInstalled() override;
    int AcquireTwainImage(QWidget* owner, ImageRecordPtr& page) override;
    int RunPostScanChoice(int dialogId, const ScanPages& pages) override;
    int MeasureStaffSpace(const ImageRecord& page) override;
    bool RunScanDialog(QWidget* owner, ScanPages& pages) override;
    bool OpenInImageDocument(ScanPages& pages) override;
    // IScoreMidiLink
    void SetPlaybackOptions(bool lockToTimeSig, bool graceBeforeBeat, bool swing,
                            bool trillsUp) override;
    void SetLinkOptionDefault(bool on) override;
    bool CreateUnbound() override;
    int SaveMidiFile(CEMFDoc& doc, const std::string& path, int kind) override;
    // IPaletteBars
    void Create(QMainWindow& frame) override;

    std::optional<std::string> m_TimerFailure;
    bool m_bCursorsMissing = false;
    bool m_bScanner = false;
    int m_nMidiInputs = 0;
    // The scanner's pages: each acquisition takes the next staff space and
    // makes a page at 300 dpi; none left ends the scan.
    std::deque<int> m_aStaffSpaces;
    // The post-scan choices, in turn (cancel once they run out).
    std::deque<int> m_aPostScanChoices;
    // The pages the Scan dialog scans; none cancels it.
    int m_nScanDialogPages = 0;

private:
    std::vector<std::string>& m_Log;
    int m_nMeasured = 0;
};

// Answers messages from a script (the first button once it runs out) and
// logs each one as "message <text id>".
class LoggingMessageBox : public platform::IMessageBox
{
public:
    explicit LoggingMessageBox(std::vector<std::string>& log) : m_Log(log) {}
    platform::MsgAnswer Show(const platform::Message& message) override;

    std::deque<platform::MsgAnswer> m_aAnswers;
    std::vector<platform::Message> m_aShown;

private:
    std::vector<std::string>& m_Log;
};

class AppFixture : public ::testing::Test
{
protected:
    AppFixture();
    ~AppFixture() override;

    // Runs start-up with these command-line files; its result.
    bool Start(std::vector<std::string> files = {});
    CApp& App() { return *m_pApp; }
    // A path inside the test's temporary folder.
    std::string PathOf(const std::string& name) const;
    // A score file of `pages` pages written there.
    std::string ScoreFile(const std::string& name, int pages = 1);
    // Writes a score where the settings put the auto-save file, as a run
    // that crashed leaves it (the settings are loaded to find the place).
    bool WriteTestScoreToAutoSave();
    // The text ids of the messages shown so far.
    std::vector<int> ShownIds() const;

    std::vector<std::string> m_aLog;
    RecordingSeams m_Seams{m_aLog};
    LoggingMessageBox m_Box{m_aLog};
    ScriptedDialogs m_Dialogs;

private:
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_aSavedEnvironment;
    std::unique_ptr<TempSettingsFile> m_pSettings;
    std::unique_ptr<CAppSeamsScope> m_pSeamsScope;
    platform::IMessageBox* m_pPreviousBox = nullptr;
    int m_argc = 1;
    char m_szName[16] = "orvanta";
    char* m_argv[2] = {m_szName, nullptr};
    std::unique_ptr<CApp> m_pApp;
    bool m_bStarted = false;
};
