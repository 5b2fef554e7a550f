/*
 * Turns a run of backup failures into one message through a flag: fail, fail, written, fail gives
 * a message, nothing, true, and a message again.
 */
#include "app/backup_notice.h"

std::optional<platform::Message> CBackupNotice::OnFailed(const std::string& folder,
                                                         const std::string& reason)
{
    if (m_bFailing)
        return std::nullopt;
    m_bFailing = true;
    platform::Message message;
    message.textId = IDS_BACKUPS_FAILING;
    message.icon = platform::MsgIcon::Warning;
    message.args = {folder, reason};
    return message;
}

bool CBackupNotice::OnWritten()
{
    const bool wasFailing = m_bFailing;
    m_bFailing = false;
    return wasFailing;
}
