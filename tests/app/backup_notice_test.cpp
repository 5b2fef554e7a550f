// Backups that fail are said once for the whole program: whichever document
// fails first, and however the failure comes (a folder that cannot be made,
// a file that cannot be written), one message names the folder and the
// reason; the failures after it say nothing, until a backup works again.

#include "app/backup_notice.h"
#include "platform/string_table.h"

#include <gtest/gtest.h>

TEST(BackupNotice, SaysOnceUntilBackupsWorkAgain)
{
    CBackupNotice notice;
    EXPECT_FALSE(notice.OnWritten()) << "backups that always worked";

    const std::optional<platform::Message> first = notice.OnFailed(
        "/home/me/.local/state/Tervala/Orvanta 3.4 Vireo", "No space left on device");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->textId, IDS_BACKUPS_FAILING);
    const std::string text = first->Text();
    EXPECT_NE(text.find("/home/me/.local/state/Tervala/Orvanta 3.4 Vireo"), std::string::npos)
        << text;
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    EXPECT_TRUE(notice.Failing());

    // Another document, another cause: still the one notice.
    EXPECT_FALSE(
        notice.OnFailed("/home/me/.local/state/Tervala/Orvanta 3.4 Vireo", "Not a directory"));
    EXPECT_FALSE(notice.OnFailed("/elsewhere", "Permission denied"));

    EXPECT_TRUE(notice.OnWritten()) << "the status bar says backups work again";
    EXPECT_FALSE(notice.Failing());
    EXPECT_FALSE(notice.OnWritten());
    EXPECT_TRUE(notice.OnFailed("/elsewhere", "Permission denied").has_value())
        << "a new failure after backups worked is said again";
}
