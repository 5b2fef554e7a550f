#pragma once
// Backups that cannot be written, said once for the whole program: the
// first failure since backups last worked (of any document, whether the
// folder cannot be made or a file cannot be written) gives one message
// naming the folder and the reason; later failures say nothing, so that
// editing goes on; the first backup written after them is said to work
// again.

#include "platform/message_box.h"

#include <optional>
#include <string>

// "Backups of your scores cannot be written in %1: %2. ..."
inline constexpr int IDS_BACKUPS_FAILING = 46110;
// The status bar's words while backups fail, and when they work again.
inline constexpr int IDS_BACKUPS_FAILING_STATUS = 46111;
inline constexpr int IDS_BACKUPS_WORK_AGAIN = 46112;

class CBackupNotice
{
public:
    // A backup in `folder` failed for `reason`: the message to show when
    // this is the first failure since backups last worked, else nothing.
    std::optional<platform::Message> OnFailed(const std::string& folder, const std::string& reason);
    // A backup was written: true when backups had been failing until now.
    bool OnWritten();
    bool Failing() const { return m_bFailing; }

private:
    bool m_bFailing = false;
};
