#include "app_fixture.h"

#include "app/app_settings.h"
#include "app/process_services.h"
#include "images/image_record.h"
#include "score_files.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// All six pointers refer to this one object, so it must outlive every scope the result is
// installed in. pMidiDocument is not set here; a test that needs it adds its own to the returned
// struct.
AppSeams RecordingSeams::Seams()
{
    AppSeams seams;
    seams.pMidiStartup = this;
    seams.pSplash = this;
    seams.pCursors = this;
    seams.pScanner = this;
    seams.pScoreMidiLink = this;
    seams.pPalettes = this;
    return seams;
}

std::optional<std::string> RecordingSeams::InitTimerDll()
{
    m_Log.push_back("timer");
    return m_TimerFailure;
}

int RecordingSeams::CountMidiInputDevices()
{
    m_Log.push_back("count inputs");
    return m_nMidiInputs;
}

void RecordingSeams::OpenMidiInputs(std::uint32_t mask)
{
    m_Log.push_back("open inputs " + std::to_string(mask));
}

void RecordingSeams::ShowAboutBox(bool splashMode)
{
    m_Log.push_back(splashMode ? "about splash" : "about");
}

bool RecordingSeams::Load()
{
    m_Log.push_back("cursors");
    return !m_bCursorsMissing;
}

bool RecordingSeams::IsTwainInstalled()
{
    m_Log.push_back("scanner");
    return m_bScanner;
}

// Returns 0 with a page, or 1 once the script is empty, which leaves page untouched and logs
// nothing. With {46, 23} queued, two calls succeed, and MeasureStaffSpace answers 46 after the
// first and 23 after the second.
int RecordingSeams::AcquireTwainImage(QWidget* /*owner*/, ImageRecordPtr& page)
{
    if (m_aStaffSpaces.empty())
        return 1;
    m_nMeasured = m_aStaffSpaces.front();
    m_aStaffSpaces.pop_front();
    m_Log.push_back("acquire");
    page = ImageNewBinary(64, 64);
    ImageSetXDpi(page.get(), 300);
    ImageSetYDpi(page.get(), 300);
    return 0;
}

int RecordingSeams::RunPostScanChoice(int dialogId, const ScanPages& pages)
{
    m_Log.push_back("choice " + std::to_string(dialogId) + " of " + std::to_string(pages.size()));
    if (m_aPostScanChoices.empty())
        return 2;
    const int choice = m_aPostScanChoices.front();
    m_aPostScanChoices.pop_front();
    return choice;
}

// Pages are appended to what the caller passes, and unlike acquired ones get no resolution set
// here.
bool RecordingSeams::RunScanDialog(QWidget* /*owner*/, ScanPages& pages)
{
    m_Log.push_back("scan dialog");
    for (int i = 0; i < m_nScanDialogPages; ++i)
        pages.push_back(ImageNewBinary(64, 64));
    return m_nScanDialogPages > 0;
}

bool RecordingSeams::OpenInImageDocument(ScanPages& pages)
{
    m_Log.push_back("image document of " + std::to_string(pages.size()));
    return true;
}

int RecordingSeams::MeasureStaffSpace(const ImageRecord& /*page*/)
{
    return m_nMeasured;
}

void RecordingSeams::SetPlaybackOptions(bool /*lockToTimeSig*/, bool /*graceBeforeBeat*/,
                                        bool /*swing*/, bool /*trillsUp*/)
{
    m_Log.push_back("playback options");
}

void RecordingSeams::SetLinkOptionDefault(bool /*on*/)
{
    m_Log.push_back("link option");
}

bool RecordingSeams::CreateUnbound()
{
    m_Log.push_back("new midi");
    return true;
}

int RecordingSeams::SaveMidiFile(CEMFDoc& /*doc*/, const std::string& path, int kind)
{
    m_Log.push_back("save midi " + std::to_string(kind) + " " + path);
    return 1;
}

void RecordingSeams::Create(QMainWindow& /*frame*/)
{
    m_Log.push_back("palettes");
}

// The message is logged and kept before an answer is picked, so a test can clear the log and still
// read every message from m_aShown.
platform::MsgAnswer LoggingMessageBox::Show(const platform::Message& message)
{
    m_Log.push_back("message " + std::to_string(message.textId));
    m_aShown.push_back(message);
    if (m_aAnswers.empty())
        return platform::FirstButtonAnswer(message.buttons);
    const platform::MsgAnswer answer = m_aAnswers.front();
    m_aAnswers.pop_front();
    return answer;
}

AppFixture::AppFixture() : m_pFolder(std::make_unique<QTemporaryDir>())
{
    EXPECT_TRUE(m_pFolder->isValid());
    // Everything the application finds through the environment lies in the
    // test's folder: the desktop registration, the auto-save file, the
    // socket of the running copy and the undo files of earlier runs.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // An unset variable is kept as nullopt so that the destructor can unset it again rather
        // than leave it empty.
        const char* old = std::getenv(name);
        m_aSavedEnvironment.emplace_back(name, old != nullptr ? std::optional<std::string>(old)
                                                              : std::nullopt);
        const std::string folder = PathOf(name);
        ::mkdir(folder.c_str(), 0700);
        setenv(name, folder.c_str(), 1);
    }
    // The last argument 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    m_pSettings = std::make_unique<TempSettingsFile>();
    m_pSeamsScope = std::make_unique<CAppSeamsScope>(m_Seams.Seams());
    m_pPreviousBox = platform::SetMessageBox(&m_Box);
    m_pApp = std::make_unique<CApp>(m_argc, m_argv);
    m_pApp->SetUserDialogs(&m_Dialogs);
}

AppFixture::~AppFixture()
{
    if (m_bStarted)
        m_pApp->ExitInstance();
    m_pApp.reset();
    // The text styles the process's start-up made, whatever start-up and
    // shut-down did with them.
    InstallProcessServices({});
    platform::SetMessageBox(m_pPreviousBox);
    m_pSeamsScope.reset();
    m_pSettings.reset();
    for (const auto& [name, value] : m_aSavedEnvironment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

bool AppFixture::Start(std::vector<std::string> files)
{
    m_pApp->SetCommandLineFiles(std::move(files));
    // The flag is set before InitInstance runs, so the destructor also calls ExitInstance after a
    // start-up that failed.
    m_bStarted = true;
    return m_pApp->InitInstance();
}

std::string AppFixture::PathOf(const std::string& name) const
{
    return m_pFolder->filePath(QString::fromStdString(name)).toStdString();
}

std::string AppFixture::ScoreFile(const std::string& name, int pages)
{
    const std::string path = PathOf(name);
    EXPECT_TRUE(WriteTestScore(path, pages)) << path;
    return path;
}

bool AppFixture::WriteTestScoreToAutoSave()
{
    LoadSettings();
    if (g_strAutoSaveFile.empty())
        return false;
    std::error_code ignored;
    // A folder that cannot be made is not reported here; it shows in the result of the write
    // below.
    std::filesystem::create_directories(std::filesystem::path(g_strAutoSaveFile).parent_path(),
                                        ignored);
    return WriteTestScore(g_strAutoSaveFile, 1);
}

std::vector<int> AppFixture::ShownIds() const
{
    std::vector<int> ids;
    for (const platform::Message& message : m_Box.m_aShown)
        ids.push_back(message.textId);
    return ids;
}
