#pragma once
// A file written beside its target and moved over it only once it is
// complete, so that a failed save never leaves a half-written file in place
// of a good one.

#include <string>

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

    // Flushes the temporary file to disk, gives it the permissions of the
    // file it replaces and renames it over the target.
    bool Commit(std::string* error);

private:
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bCommitted = false;
};
