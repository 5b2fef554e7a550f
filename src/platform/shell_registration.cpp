/*
 * Registers a file type by writing a MIME package, a desktop entry and, when given, an icon into
 * the user's data folder, then runs the cache tools if one of them did not hold its content yet.
 * The three refer to each other only by names, all derived from one file-type name through
 * sanitize, so a change to that derivation must reach them all. RegisterVovFileType works on the
 * calling thread; CBackgroundRegistration runs it on a thread of its own, where the refresh object
 * also ends, so that waiting for the tools holds up that thread alone.
 */
#include "shell_registration.h"

#include "settings_store.h"
#include "string_table.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <sched.h>
#include <system_error>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

// Empty parts are kept, so that a part's position keeps its meaning: "\nVOV\nVOV" gives three
// parts, the first of them empty.
std::vector<std::string> splitParts(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', start);
        // With no line feed left, lf is npos and the length is still large enough for substr to
        // take the whole rest.
        parts.emplace_back(text.substr(start, lf - start));
        if (lf == std::string_view::npos)
            break;
        start = lf + 1;
    }
    return parts;
}

// Lower case letters, digits and "+-." only, so the name is a valid MIME
// subtype and a plain file name.
std::string sanitize(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const bool keep = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                          lower == '+' || lower == '-' || lower == '.';
        // Each byte gives one byte: "VOV File" becomes "vov-file", and a letter of two UTF-8 bytes
        // becomes two dashes.
        out += keep ? lower : '-';
    }
    return out;
}

// The extension part may list several, as in ".mid;*.rmi".
std::vector<std::string> globsOf(std::string_view extensions)
{
    std::vector<std::string> globs;
    std::size_t start = 0;
    while (start <= extensions.size()) {
        const std::size_t semi = extensions.find(';', start);
        std::string_view one = extensions.substr(start, semi - start);
        // Leading blanks and stars go and one star is put back, so ".mid;*.rmi" gives "*.mid" and
        // "*.rmi". A part of stars alone gives nothing, since a bare "*" would claim every file
        // name.
        while (!one.empty() && (one.front() == ' ' || one.front() == '*'))
            one.remove_prefix(1);
        if (!one.empty()) {
            std::string glob(1, '*');
            glob.append(one);
            globs.push_back(std::move(glob));
        }
        if (semi == std::string_view::npos)
            break;
        start = semi + 1;
    }
    return globs;
}

// The apostrophe needs no escape because the attributes built from these texts stand in double
// quotes.
std::string xmlEscape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The escapes every desktop-entry string value takes.
std::string desktopValueEscape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes the file unless it holds the content already; `changed` is set
// when it was written.
bool writeFile(const QString& path, const std::string& content, bool& changed)
{
    QFile existing(path);
    // The sizes are compared first, so a file of another length is not read at all.
    if (existing.open(QIODevice::ReadOnly) &&
        existing.size() == static_cast<qint64>(content.size()) &&
        existing.readAll() == QByteArray::fromRawData(content.data(),
                                                       static_cast<qsizetype>(content.size())))
        return true;
    changed = true;
    // QSaveFile writes to a temporary file that commit() moves into place, so a return before that
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content.data(), static_cast<qint64>(content.size())) !=
        static_cast<qint64>(content.size()))
        return false;
    return file.commit();
}

} // namespace

// Defined here and not in the header, where QProcess is only declared: the vector of unique
// pointers needs the complete type to destroy its elements.
CDesktopCacheRefresh::CDesktopCacheRefresh() = default;

CDesktopCacheRefresh::~CDesktopCacheRefresh()
{
    // A tool at idle priority may take long on a busy machine, but the
    // program's end does not wait for it without limit: one still running
    // after the bound is stopped, and the desktop then picks the type up at
    // its own next refresh, as without the tool.
    QDeadlineTimer deadline(kToolWaitMs);
    // All the tools share one deadline: if the first takes 20000 ms of the 30000, the second has
    // 10000 left. The lower bound of 0 matters because waitForFinished takes a negative time as no
    // limit. A tool still running is killed by its QProcess destructor when the vector goes.
    for (const std::unique_ptr<QProcess>& tool : m_aTools)
        tool->waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
}

// Refreshing a cache is best effort: without the tool the desktop picks the
// files up at its own next refresh.
void CDesktopCacheRefresh::Start(const QString& program, const QString& folder)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return;
    auto tool = std::make_unique<QProcess>();
    tool->setProcessChannelMode(QProcess::MergedChannels);
    tool->setStandardOutputFile(QProcess::nullDevice());
    // This runs in the child between fork and exec, so only the tool drops to idle priority and
    // not the program; the policy survives the exec.
    tool->setChildProcessModifier([] {
        const sched_param idle{};
        sched_setscheduler(0, SCHED_IDLE, &idle);
    });
    tool->start(program, {folder});
    // Without a time limit, as for its end: the child reaches its exec at
    // idle priority.
    if (tool->waitForStarted(-1))
        m_aTools.push_back(std::move(tool));
}

std::string ShellMimeType(std::string_view fileTypeName)
{
    return "application/x-" + sanitize(fileTypeName);
}

std::string ShellDesktopFileName(std::string_view fileTypeName)
{
    return "orvanta-" + sanitize(fileTypeName) + ".desktop";
}

std::string ShellExecLine(std::string_view programPath)
{
    // An argument with a reserved character is quoted; inside the quotes
    // '"', '`', '$' and '\' take a backslash. A '%' is doubled so that it is
    // never read as a field code.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg{programPath};
    if (arg.find_first_of(reserved) != std::string::npos) {
        std::string quoted = "\"";
        for (const char c : programPath) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        arg = quoted + "\"";
    }
    // The '%' is not a reserved character, so it is doubled in a pass of its own, over quoted and
    // plain paths alike: /opt/a b/50% gives "/opt/a b/50%%" %f. The field code is added last,
    // outside the quotes, so that its own '%' stays single.
    std::string exec;
    for (const char c : arg) {
        exec += c;
        if (c == '%')
            exec += '%';
    }
    return exec + " %f";
}

std::string ProgramFilePath()
{
    // The kernel's link names the running program however it was started and whatever the current
    // folder is; a link that cannot be read gives an empty path.
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string{} : path.string();
}

std::string ShellIconName(std::string_view mimeType)
{
    std::string name{mimeType};
    for (char& c : name) {
        if (c == '/')
            c = '-';
    }
    return name;
}

bool RegisterVovFileType(int templateId, int /*iconIndex*/, std::string_view iconSvg,
                         CDesktopCacheRefresh* refresh)
{
    const std::vector<std::string> parts = splitParts(LoadString(templateId));
    // Indexes count from zero, so the sixth part is parts[5]; a text with fewer parts registers
    // nothing.
    const std::string fileType = parts.size() > 5 ? parts[5] : std::string{};
    if (fileType.empty())
        return false;
    // The fallback serves a text with fewer than seven parts; a seventh part that is there but
    // empty stays empty.
    const std::string description = parts.size() > 6 ? parts[6] : fileType;
    const std::string extensions = parts.size() > 4 ? parts[4] : std::string{};
    const std::string mimeType = ShellMimeType(fileType);

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString packages = mimeFolder + QStringLiteral("/packages");
    const QString applications = dataHome + QStringLiteral("/applications");
    // The folders come first because writing a file does not create them.
    if (!QDir().mkpath(packages) || !QDir().mkpath(applications))
        return false;

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info "
                      "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"" +
                      xmlEscape(mimeType) + "\">\n    <comment>" + xmlEscape(description) +
                      "</comment>\n";
    // Without extensions the type is still declared, but no file name pattern leads to it.
    for (const std::string& glob : globsOf(extensions))
        xml += "    <glob pattern=\"" + xmlEscape(glob) + "\"/>\n";
    if (!iconSvg.empty())
        xml += "    <icon name=\"" + xmlEscape(ShellIconName(mimeType)) + "\"/>\n";
    xml += "  </mime-type>\n</mime-info>\n";

    // The Exec value is escaped twice, for its arguments and then as a string value, and a reader
    // undoes this in reverse: a '$' in the path becomes \$ inside the quotes and \\$ in the file.
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" +
                              desktopValueEscape(kSettingsApplication) +
                              "\n"
                              "Comment=" +
                              desktopValueEscape(description) +
                              "\n"
                              "Exec=" +
                              desktopValueEscape(ShellExecLine(ProgramFilePath())) +
                              "\n"
                              "MimeType=" +
                              mimeType +
                              ";\n"
                              "Terminal=false\n"
                              // Opened through its files, not from the menu.
                              "NoDisplay=true\n" +
                              (iconSvg.empty() ? std::string{}
                                               : "Icon=" + ShellIconName(mimeType) + "\n");

    const QString base = QString::fromStdString("orvanta-" + sanitize(fileType));
    bool changed = false;
    // A package that cannot be written keeps the desktop entry from being tried, but not the icon
    // below.
    const bool written =
        writeFile(packages + QLatin1Char('/') + base + QStringLiteral(".xml"), xml, changed) &&
        writeFile(applications + QLatin1Char('/') +
                      QString::fromStdString(ShellDesktopFileName(fileType)),
                  entry, changed);
    // Stays true without an icon, so that a registration that has none can still succeed.
    bool iconWritten = true;
    if (!iconSvg.empty()) {
        const QString icons = dataHome + QStringLiteral("/icons/hicolor/scalable/mimetypes");
        iconWritten = QDir().mkpath(icons) &&
                      writeFile(icons + QLatin1Char('/') +
                                    QString::fromStdString(ShellIconName(mimeType)) +
                                    QStringLiteral(".svg"),
                                std::string{iconSvg}, changed);
    }
    if (changed) {
        // The tools start after the last write, so they read the final files. Without a caller's
        // object, `now` holds them and its destructor waits for them at the end of this block;
        // otherwise it is empty and ends at once.
        CDesktopCacheRefresh now;
        CDesktopCacheRefresh& tools = refresh != nullptr ? *refresh : now;
        tools.Start(QStringLiteral("update-mime-database"), mimeFolder);
        tools.Start(QStringLiteral("update-desktop-database"), applications);
    }
    return written && iconWritten;
}

CBackgroundRegistration::CBackgroundRegistration(int templateId, int iconIndex, std::string iconSvg)
    : m_Thread([this, templateId, iconIndex, svg = std::move(iconSvg)] {
          // The tools are waited for here, on this thread.
          CDesktopCacheRefresh refresh;
          // The icon text belongs to the lambda, so the view passed here stays valid throughout.
          // The result is stored before `refresh` is destroyed, and joining the thread therefore
          // covers the end of the tools too.
          m_bRegistered = RegisterVovFileType(templateId, iconIndex, svg, &refresh);
      })
{
}

CBackgroundRegistration::~CBackgroundRegistration()
{
    // Destroying a std::thread that is still joinable ends the program, so the join has to come
    // first.
    Wait();
}

bool CBackgroundRegistration::Wait()
{
    // After one join the thread is no longer joinable, so a later call, such as the destructor's,
    // returns the stored result at once. The join also makes the thread's write to the flag
    // visible here without a lock.
    if (m_Thread.joinable())
        m_Thread.join();
    return m_bRegistered;
}

} // namespace platform
