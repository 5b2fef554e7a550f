#pragma once
// CApp: the application object, from the first instruction of the program
// to the last. Its start-up loads the settings, checks the music font, the
// timer library and the other subsystems through their seams, makes the three
// document templates and the main frame (which keeps the program to one
// running copy), recovers the work of a run that crashed and opens the files
// of the command line; its shut-down releases the libraries and writes the
// settings back. In between it guards every event against exceptions, routes
// keys typed in modeless windows to the score, and owns the commands that
// open, create, import and acquire documents.

#include "app/backup_notice.h"
#include "app/cd_writer.h"
#include "app/cmd_target.h"
#include "app/recent_files.h"
#include "app/scan_file.h"
#include "app/single_instance.h"

#include <QApplication>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAfterFirstPaint;
class CDocTemplate;
class CDocument;
class CEMFDoc;
class CMainFrame;
class CTerminationSignal;
class CView;
class IUserDialogs;
class QToolBar;
struct RoutedKey;
namespace platform
{
class CBackgroundRegistration;
}

// String ids of the start-up's texts.
inline constexpr int IDS_CURSORS_MISSING = 166;      // "Can't load VOVCur.dll ..."
inline constexpr int IDS_CRITICAL_ERROR = 1176;      // "A critical error has occurred ..."
inline constexpr int IDS_CONGRATULATIONS = 57349;    // "%1!\nCongratulations!"
inline constexpr int IDS_INSTANCE_UNANSWERED = 46113; // "... running copy ... did not answer ..."
inline constexpr int IDS_MANUAL_FILE = 1177;         // "Using Orvanta 3.pdf"
// String ids of the document commands' texts.
inline constexpr int IDS_ASK_RELOAD = 26;            // "Document \"%1\" has been modified ..."
inline constexpr int IDS_ONLY_DOCUMENT = 27;         // "%1 document must be the only ..."
inline constexpr int IDS_CLOSE_KIND_WINDOWS = 28;    // "This will close all %1 document windows ..."
inline constexpr int IDS_SCORE_AND_MIDI = 24703;     // "VOV and MIDI"
inline constexpr int IDS_SELECT_FOLDER = 24621;      // "Select Folder"
inline constexpr int IDS_NIFF_FILTER = 24738;        // "NIFF Files (*.nif)|*.nif|"
inline constexpr int IDS_IMPROPER_RESOLUTION = 170;  // the caption of 306
inline constexpr int IDS_SCAN_AT_DPI = 306;          // "This music should be scanned at %1 dpi ..."
inline constexpr int IDS_BUTTON_RESET = 24748;       // "Reset"
inline constexpr int IDS_SCAN_NOT_SAVED = 46103;     // "The scanned pages could not be saved ..."
inline constexpr int IDS_MIDI_UNAVAILABLE = 46101;
inline constexpr int IDS_IMAGE_UNAVAILABLE = 46102;
inline constexpr int IDS_HELP_MISSING = 46106;       // "The help file %1 is not installed."

// The dialogs of the scan (subsystem 7's templates).
inline constexpr int IDD_POSTSCAN_CHOICE = 182;
inline constexpr int IDD_POSTSCAN_CHOICE_NEXT = 20780;
// The post-scan choices.
inline constexpr int kScanSaveAndRecognize = 1;
inline constexpr int kScanOpenInImageEditor = 1024;
inline constexpr int kScanNextPage = 1025;
// Bit 0x08 of byte 0 of the Scanner block: scan through the scanner's own
// interface. Byte 8: the threshold that turns a grey page into black and
// white.
inline constexpr std::uint8_t kScannerOwnInterface = 0x08;
inline constexpr std::size_t kScannerThresholdByte = 8;

class CApp : public QApplication, public CCmdTarget
{
public:
    CApp(int& argc, char** argv);
    ~CApp() override;

    // --- Choices the program's main or a test makes before start-up --------
    // The questions beyond plain messages (file choosers and the like);
    // null gives the program's own windows.
    void SetUserDialogs(IUserDialogs* dialogs) { m_pDialogs = dialogs; }
    IUserDialogs& Dialogs();
    // The CD-writer add-on library (a name the system's library search
    // finds, or a path).
    void SetCdWriterLibrary(std::string library) { m_strCdWriterLibrary = std::move(library); }
    // The files of the command line (the program's main gives what Qt left
    // of it).
    void SetCommandLineFiles(std::vector<std::string> files) { m_aCommandLine = std::move(files); }

    // --- Start-up and shut-down (app.cpp) ----------------------------------
    // The start-up sequence; false when the program is to end at once: the
    // timer library cannot be loaded, the main frame cannot be made or
    // another copy of the program took the files, or no file of the command
    // line could be opened.
    bool InitInstance();
    // The shut-down; the settings are written only by a start that made its
    // main frame (which wrote them once already after its first paint).
    // Returns 0.
    int ExitInstance();
    // Every event passes here: an exception from its handling is caught, the
    // subsystems that may have been left in disorder are stopped and the
    // user is told (message 1176); the program goes on without playback.
    bool notify(QObject* receiver, QEvent* event) override;
    void OnCriticalError();

    // --- State ---------------------------------------------------------------
    std::uint32_t m_dwModeFlags = 0;   // app_mode_flags.h
    // From when this run's time is not yet in the Application block's running
    // seconds: the application object's making, moved on by each save.
    std::uint32_t m_dwUncountedTick = 0;
    std::string m_strScanFile;         // the scan the next recognising score reads
    std::string m_strNiffImportPath;   // the NIFF file the next new score imports
    bool m_bManualPresent = false;     // the manual file lies beside the program
    bool m_bCursorLibraryLoaded = false;

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CRecentFileList& GetRecentFiles() { return m_RecentFiles; }

    // --- Documents (app_documents.cpp) ------------------------------------
    // The first template whose kind is in `mask`.
    CDocTemplate* GetDocTemplate(int mask) const;
    // The open documents of the templates in `mask`.
    int CountDocuments(int mask) const;
    // The kind of the active view when it is in `mask`, else 0.
    int GetActiveViewKind(int mask) const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // The kind of a view's document (doc_kinds.h); 0 for none.
    int KindOfView(const CView* view) const;
    // Switches the bars of the main frame (print preview, scans).
    void SetBarLayout(int layout, bool force);
    QToolBar* GetControlBar(int id) const;

    // Opens a file by its kind, after the questions that keep a MIDI file
    // the only document; an open file is activated, or reloaded when it was
    // changed and the user says so. The document, the active document when
    // the user cancels, or null.
    CDocument* OpenDocumentFile(const std::string& path);
    // The shared confirmation of closing documents: switched off by its check
    // box (Application flag 0x1000). 1 OK, 2 Cancel.
    int ConfirmCloseDocuments(int textId, const std::string& argument);
    // Lets the template of `kind` save its modified documents (false when the
    // user cancels) and closes all its documents.
    bool CloseDocumentsOfKind(int kind);
    void OnFileOpen();
    void OnFileOpenVov();
    void OnFileOpenImage();
    void OnFileNewVov();
    void OnFileNewMidi();
    void OnConvertMidiToVov();
    void OnFileImport();
    void OnRecognize();
    // Opens recent file `index`; an entry that cannot be opened leaves the
    // list.
    void OpenRecentFile(int index);

    // --- Scanning (app_scan.cpp) ----------------------------------------------
    // Closes the score and MIDI documents before a scan, after the shared
    // confirmation; 0 when the user cancels.
    int PrepareScan();
    void OnAcquire();
    void AcquireWithScannerUI();
    // Saves the pages as one TIFF file the user names and, with `start`,
    // recognises it. 1 when saved; 0 (pages kept) when there are none, the
    // user cancels or the file cannot be written.
    int SaveScanAndRecognize(ScanPages& pages, bool start);
    int OpenScanInImageEditor(ScanPages& pages);
    void DiscardScan(ScanPages& pages);

    // --- Help, manual and the CD writer (app_help.cpp) ----------------------
    void OnCdWriter();
    int CdWriterConvertCallback(const std::string& inputPath, const std::string& outputPath);
    void OnManual();
    void OnManualOnComputer();
    // The help file's commands: 1 a topic, 3 the index, 11 the default
    // topic, 4 help on help.
    void WinHelp(int data, int command);
    void OnAppAbout();

    // --- Keys of modeless windows ------------------------------------------
    bool RouteKeyToScore(const RoutedKey& key);

private:
    void registerCommands();
    // A web page of the Help menu handed to the browser: the status bar
    // says so, and a message says why when no browser took it.
    void showWebPage(const std::string& address);
    bool shiftAndCtrlHeld() const;
    void createTemplates();
    bool createMainFrame();
    void runCounter();
    // Writes the settings and the recent files in one write of the settings
    // file: once the start has painted its window, and at the exit.
    void storeSettings();
    // Starts the registration of the score file type unless it has begun.
    void registerFileType();
    // A termination signal's end: the main frame closes, at once unless a
    // score document is busy with its file or a MIDI rebuild (a loop whose
    // progress pumps events walks it), then once it is not.
    void endOnSignal();
    bool openCommandLine();
    // Closes MIDI documents and bindings before a score or image opens
    // (steps of OpenDocumentFile and File > New VOV); false when cancelled.
    bool makeRoomForScore(bool closeShownMidiWindows);
    void forEachScoreModel(const std::function<void(CEMFDoc&)>& action);
    CEMFDoc* scoreModelOf(CDocument* document) const;
    void onFilesHandedOver(const std::vector<std::string>& files);

    IUserDialogs* m_pDialogs = nullptr;
    std::unique_ptr<IUserDialogs> m_pQtDialogs;
    std::string m_strCdWriterLibrary = kCdWriterLibrary;
    std::vector<std::string> m_aCommandLine;
    std::vector<std::unique_ptr<CDocTemplate>> m_aTemplates;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CSingleInstance m_Instance;
    std::unique_ptr<CTerminationSignal> m_pTermination;
    // A request to end that came while the program was still starting (a
    // file's progress window lets the signal through) waits for the event
    // loop: closing the frame before then would quit nothing, and the frame
    // would be shown again.
    bool m_bStartedUp = false;
    bool m_bEndRequestedAtStart = false;
    CRecentFileList m_RecentFiles;
    // Backups that fail are said once for every score document.
    CBackupNotice m_BackupNotice;
    // The file type's registration with the desktop, begun after the first
    // paint (a file that already holds its part is left alone, and the
    // desktop's caches are refreshed only when one was written: once for
    // each installed copy of the program) and waited for, with the caches
    // it refreshes, when the program ends.
    std::unique_ptr<platform::CBackgroundRegistration> m_pRegistration;
    // What waits for the main window's first paint: the registration and
    // the loads of the MIDI side.
    std::unique_ptr<CAfterFirstPaint> m_pAfterFirstPaint;
};

// The application object; null before it is made and after it is gone.
CApp* GetApp();
