#pragma once
// A file written beside its target and moved over it only once it is
// complete, so that a failed save never leaves a half-written file in place
// of a good one.

#include <string>
#include <string_view>

namespace platform
{

class CReplacementFile
{
public:
    explicit CReplacementFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Creates a new empty temporary file in the target's folder. False, with
    // the reason in `error`, when none can be made there.
    bool Create(std::string* error);
    const std::string& TempPath() const { return m_strTemp; }

    // Writes all of `bytes` into the temporary file.
    bool Write(std::string_view bytes, std::string* error);

    // Flushes the temporary file to disk, gives it the permissions of the
    // file it replaces and renames it over the target.
    bool Commit(std::string* error);

private:
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bCommitted = false;
};

// Replaces the file at `path` with `bytes` through a CReplacementFile: the
// old file stays whole unless the new one is complete.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* error);

} // namespace platform
