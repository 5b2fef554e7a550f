#pragma once
// A file written beside its target and moved over it only once it is
// complete, so that a failed save never leaves a half-written file in place
// of a good one.
//
// The file replaced is the one the target names: a symbolic link is followed
// (link after link) and stays a link to the new file. A target that exists
// must be a regular file the user may write; a read-only one is refused
// before anything is written, whatever the process could force as root. The
// new file keeps the old one's permission bits, and the temporary name is
// cut to fit the folder's name limit, so a long file name can still be saved.
//
// The temporary file is named ".NAME.PID-N.tmp" after the target, the process
// and a counter. A process killed while it saves cannot remove its own, so
// each new replacement first removes those of its folder whose maker is gone.

#include <string>
#include <string_view>

namespace platform
{

// Why a replacement was refused or failed.
enum class ReplaceError {
    None,
    ReadOnly,     // the file to replace has no write permission for the user
    NotRegular,   // the target is a folder, a device, a pipe or a socket
    CannotCreate, // no temporary file could be made in the target's folder
    WriteFailed,  // writing or flushing the temporary file failed
    RenameFailed, // the complete file could not be moved into place
};

class CReplacementFile
{
public:
    explicit CReplacementFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Checks the target and creates a new empty temporary file in the folder
    // of the file it names. False, with the reason in `error` ("the file is
    // read-only", "it is not a regular file", or the system's reason) and in
    // Error(), when the target is refused or no temporary file can be made.
    bool Create(std::string* error);
    const std::string& TempPath() const { return m_strTemp; }
    // The file that Commit replaces: the target with its links followed.
    // Known once Create succeeded.
    const std::string& ResolvedTarget() const { return m_strResolved; }

    // Writes all of `bytes` into the temporary file.
    bool Write(std::string_view bytes, std::string* error);

    // Flushes the temporary file to disk, gives it the permissions of the
    // file it replaces and renames it over that file.
    bool Commit(std::string* error);

    // The kind of the last failure; None while nothing failed.
    ReplaceError Error() const { return m_eError; }

private:
    bool fail(ReplaceError kind, std::string reason, std::string* error);

    std::string m_strTarget;
    std::string m_strResolved;
    std::string m_strTemp;
    // The permission bits of the file replaced; -1 when it is a new file.
    int m_nMode = -1;
    ReplaceError m_eError = ReplaceError::None;
    bool m_bCommitted = false;
};

// Removes from `folder` ("" for the current one) the temporary files of
// replacements whose process is no longer this program running: only regular
// files of the user named exactly ".NAME.PID-N.tmp", and never those of a
// running instance, which may be saving now.
void RemoveStaleTemporaryFiles(const std::string& folder);

// Replaces the file at `path` with `bytes` through a CReplacementFile: the
// old file stays whole unless the new one is complete. On failure `error`
// holds the reason, worded to follow "could not be written: ".
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error);

} // namespace platform
