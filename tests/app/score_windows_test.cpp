// The windows of a score document: a window opening shows the page's scan
// above the score, a structural change redraws them and leaves both panes
// of the first window where they stood, and closing a modified document
// asks whether to save it.

#include "app/emf_splitter.h"
#include "app/score_view.h"
#include "score_document_fixture.h"
#include "support/scripted_message_box.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "vovdoc/score_core.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstring>
#include <string>

namespace
{

// Names page 0 after a page engraved by LilyPond, so the window may split.
void nameFirstPage(ScoreContext* context)
{
    const std::string path = std::string(ORVANTA_IMAGE_PAGES) + "/melody.tif";
    // The accessors below work on the cursor's place, so the score part and then the page are
    // selected before the name is written.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    // A failure here leaves only this helper; the calling test goes on with the page unnamed.
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    std::strncpy(GetPageName(context, 0), path.c_str(), 255);
    SetPageTag(context, 0, 1);
}

TEST(ScoreWindows, AnOpeningWindowShowsTheScanOfAPageThatNamesOne)
{
    struct Row {
        const char* name;
        bool scanNamed;
        int rows;
    };
    const Row rows[] = {
        {"a page with its scan", true, 2},
        {"a page without a scan", false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        if (row.scanNamed)
            nameFirstPage(fixture.Context());
        // An opened score's cursor stands on its first score part, no page
        // chosen yet.
        ResetCursor(fixture.Context(), 0);
        SelectScorePart(fixture.Context(), 0, 0);
        CScoreView window(fixture.doc, &fixture.modes);
        window.resize(800, 700);
        window.show();
        // Showing the window must not split it by itself, or the count after OnInitialUpdate would
        // prove nothing about that call.
        ASSERT_EQ(window.Splitter()->GetRowCount(), 1) << "nothing split before the window opens";
        window.OnInitialUpdate();
        EXPECT_EQ(window.Splitter()->GetRowCount(), row.rows);
        if (row.rows == 2) {
            EXPECT_TRUE(window.Splitter()->ImageView()->IsImagePane());
            EXPECT_TRUE(window.Splitter()->ImageView()->PageView().PageHasImage())
                << "the upper row finds the page's scan";
        }
        // The second call runs on a window that may already have two rows, so it must leave both
        // cases as they are: 2 stays 2 and 1 stays 1.
        window.OnInitialUpdate();
        EXPECT_EQ(window.Splitter()->GetRowCount(), row.rows) << "a second update splits nothing more";
    }
}

TEST(ScoreWindows, BothPanesKeepTheirScrollAcrossAStructuralChange)
{
    ScoreDocumentFixture fixture;
    nameFirstPage(fixture.Context());
    CScoreView window(fixture.doc, &fixture.modes);
    window.resize(800, 700);
    window.show();
    CEMFView& notation = *window.Window();
    notation.SetZoom(8);
    // OnInitialUpdate is not called in this test, so the split is made by hand. It comes before
    // the scrolling because the image pane has to exist to follow the notation.
    ASSERT_EQ(window.Splitter()->SplitRow(300), 2);
    CEMFView& image = *window.Splitter()->ImageView();
    // A page step down and a single step across move the two axes by separate actions. The
    // positions are read only afterwards, and the check that y is above 0 rules out a pass in
    // which nothing had scrolled: a view reset to the top would then look unchanged.
    notation.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    notation.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const SPoint notationBefore = notation.GetPagePosition();
    const SPoint imageBefore = image.GetPagePosition();
    ASSERT_GT(notationBefore.y, 0);
    ASSERT_EQ(imageBefore.y, notationBefore.y) << "the scan above follows the notation";

    CEMFDoc& model = fixture.doc.GetModel();
    // The edit is made on a working core built from the document's header, between Begin and End.
    // The new tempo is only the means of getting a change through the transaction; what is tested
    // is where the panes stand after it.
    CScoreCore working(model.GetHeader(), nullptr);
    ASSERT_EQ(model.BeginScoreTransaction(working), 1);
    working.GetContext()->m_nTempo = 80;
    ASSERT_EQ(model.EndScoreTransaction(working, true, nullptr), 1);

    EXPECT_EQ(notation.GetPagePosition().x, notationBefore.x);
    EXPECT_EQ(notation.GetPagePosition().y, notationBefore.y);
    EXPECT_EQ(image.GetPagePosition().y, imageBefore.y);
    // The page position and the scroll bar's value are compared with each other as well, since a
    // view could keep its place while its bar jumped back.
    EXPECT_EQ(notation.verticalScrollBar()->value(), notation.PageView().Scroll().Y().m_nPos)
        << "the scroll bars follow";
}

TEST(ScoreWindows, ClosingAModifiedScoreAsksWhetherToSaveIt)
{
    struct Row {
        const char* name;
        platform::MsgAnswer answer;
        bool closes;
        bool saved;
    };
    const Row rows[] = {
        {"Yes saves, then closes", platform::MsgAnswer::Yes, true, true},
        {"No closes without saving", platform::MsgAnswer::No, true, false},
        {"Cancel keeps the document open", platform::MsgAnswer::Cancel, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder and document for each row: a file saved by the Yes row would otherwise
        // still be there when the No row checks that none was written.
        QTemporaryDir folder;
        ScoreDocumentFixture fixture;
        const std::string path = folder.filePath(QStringLiteral("sonata.vov")).toStdString();
        fixture.doc.SetPathName(path);
        // In place before the first SaveModified, so that a question asked for the unmodified
        // score would show up in its calls. No answer is scripted until the score is marked
        // modified.
        ScriptedMessageBox box;
        EXPECT_TRUE(fixture.doc.SaveModified()) << "an unmodified score closes at once";
        EXPECT_TRUE(box.Calls().empty());

        fixture.doc.SetModifiedFlag(true);
        box.Script(row.answer);
        // SaveModified returns whether the closing may go on, so No gives true although nothing is
        // saved, and only Cancel gives false.
        EXPECT_EQ(fixture.doc.SaveModified(), row.closes);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::YesNoCancel);
        EXPECT_EQ(box.Calls()[0].args, std::vector<std::string>{"sonata.vov"}) << "the file's name";
        // The path was only assigned to the document and nothing had been written there, so the
        // file's existence shows that this call saved it.
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(path)), row.saved);
    }
}

} // namespace
