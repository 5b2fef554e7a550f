#pragma once
// Registration of a document type with the desktop: a shared-mime-info type
// for its file name pattern and a desktop entry that opens such files with
// this program, both in the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share). The program checks them at every start, so a moved program
// is found again; it never removes them.

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QProcess;
class QString;

namespace platform
{

// The desktop's caches refreshed by their tools while the program goes on
// (start-up need not wait for them); they are waited for when this goes, so
// that the desktop knows the type once the program has ended, but no longer
// than kToolWaitMs: a tool still running then is stopped.
class CDesktopCacheRefresh
{
public:
    // How long the end waits for all the tools together.
    static constexpr int kToolWaitMs = 30000;

    CDesktopCacheRefresh();
    ~CDesktopCacheRefresh();
    CDesktopCacheRefresh(const CDesktopCacheRefresh&) = delete;
    CDesktopCacheRefresh& operator=(const CDesktopCacheRefresh&) = delete;

    // Starts the tool on the folder at idle priority; nothing when the tool
    // is not installed.
    void Start(const QString& program, const QString& folder);

private:
    std::vector<std::unique_ptr<QProcess>> m_aTools;
};

// Registers the type described by the document template text `templateId`
// ("\nVOV\nVOV\nVOV Files (*.vov)\n.vov\nvovfile\nVOV Notation Score": its
// fifth part the extensions, its sixth the file-type name, its seventh the
// description, which defaults to the file-type name). Nothing is registered
// when the file-type name is missing or empty. `iconIndex` names one of the
// program's document icons; `iconSvg`, when given, is that icon: it goes into
// the user's icon theme (hicolor, scalable) under the name the MIME type gives
// its icon ("application-x-vovfile"), and the type and the entry name it.
// A file that already holds what it would get is left alone. When a file
// changed, the desktop's MIME and application caches are refreshed with
// update-mime-database and update-desktop-database where installed: in
// `refresh` when given, else before the call returns. Returns true when
// every file holds its registration.
bool RegisterVovFileType(int templateId, int iconIndex, std::string_view iconSvg = {},
                         CDesktopCacheRefresh* refresh = nullptr);

// `RegisterVovFileType` on a thread of its own: a start-up waits neither for
// its files' flushes to disk nor for the cache tools to start. It is waited
// for, with the tools it started, when this goes, so that the desktop knows
// the type once the program has ended.
class CBackgroundRegistration
{
public:
    CBackgroundRegistration(int templateId, int iconIndex, std::string iconSvg);
    ~CBackgroundRegistration();
    CBackgroundRegistration(const CBackgroundRegistration&) = delete;
    CBackgroundRegistration& operator=(const CBackgroundRegistration&) = delete;

    // Waits for the registration; true when every file holds it.
    bool Wait();

private:
    // Set before the thread starts, which writes it.
    bool m_bRegistered = false;
    std::thread m_Thread;
};

// The icon name of a MIME type: "application/x-vovfile" gives
// "application-x-vovfile".
std::string ShellIconName(std::string_view mimeType);

// The MIME type that stands for a file-type name: "vovfile" gives
// "application/x-vovfile".
std::string ShellMimeType(std::string_view fileTypeName);

// The desktop entry's file name for a file-type name, and its Exec value for a
// program path: the path quoted and escaped as desktop entries require, then
// "%f".
std::string ShellDesktopFileName(std::string_view fileTypeName);
std::string ShellExecLine(std::string_view programPath);

// The running program's full path.
std::string ProgramFilePath();

} // namespace platform
