// Backups of the open scores on the real main frame (offscreen) when they
// cannot be written: one message for every score and every failed attempt,
// naming the folder and the reason, the status bar saying so, editing going
// on; the status bar says when backups work again.

#include "app/backup_notice.h"
#include "app/doc_kinds.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "app_fixture.h"
#include "platform/string_table.h"
#include "platform/vov_document_block.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/score_object.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

namespace
{

class Backups : public AppFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        m_SavedBlock = g_VovDocBlock;
        // A backup after every change.
        g_VovDocBlock.SetWord(2, 1);
        g_VovDocBlock.SetByte(8, kAutoSaveEveryActions);
    }
    void TearDown() override { g_VovDocBlock = m_SavedBlock; }

    // A score opened from a file, on the test's clock.
    CEMFDoc& Open(const std::string& name)
    {
        auto* document = dynamic_cast<CScoreDocument*>(App().OpenDocumentFile(ScoreFile(name)));
        EXPECT_NE(document, nullptr);
        CEMFDoc& model = document->GetModel();
        model.m_fnMinutes = [this] { return m_nNow; };
        return model;
    }
    std::string Status()
    {
        return App().GetMainFrame()->statusBar()->currentMessage().toStdString();
    }

    std::uint32_t m_nNow = 1000;
    VovDocumentBlock m_SavedBlock;
};

} // namespace

TEST_F(Backups, AreSaidOnceWhileFailingAndAgainWhenTheyWork)
{
    const std::string folder = PathOf("blocked");
    std::ofstream(folder) << "a file where the backups' folder belongs";
    AutoSaveFilePath() = folder + "/AutoSave.VOV";

    CEMFDoc& first = Open("first.vov");
    CEMFDoc& second = Open("second.vov");
    for (int change = 0; change < 5; ++change) {
        first.SetModifiedFlag(true);
        second.SetModifiedFlag(true);
        m_nNow += kBackupRetryMinutes;
        QCoreApplication::sendPostedEvents();
    }
    // Both scores failed at every attempt; the message came once.
    EXPECT_EQ(ShownIds(), std::vector<int>{IDS_BACKUPS_FAILING});
    ASSERT_EQ(m_Box.m_aShown.size(), 1u);
    const std::string text = m_Box.m_aShown[0].Text();
    EXPECT_NE(text.find(folder), std::string::npos) << text;
    EXPECT_NE(text.find("not a folder"), std::string::npos) << text;
    EXPECT_EQ(Status(), platform::LoadString(IDS_BACKUPS_FAILING_STATUS));
    EXPECT_TRUE(first.IsModified() && second.IsModified()) << "the changes stay";

    std::filesystem::remove(folder);
    first.SetModifiedFlag(true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Status(), platform::LoadString(IDS_BACKUPS_WORK_AGAIN));
    EXPECT_TRUE(std::filesystem::exists(first.Backup().Path()));
    second.SetModifiedFlag(true);
    EXPECT_EQ(Status(), platform::LoadString(IDS_BACKUP_CREATED));
    EXPECT_EQ(m_Box.m_aShown.size(), 1u);

    // A new failure after they worked is said again.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "blocked again";
    first.SetModifiedFlag(true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_Box.m_aShown.size(), 2u);
}
