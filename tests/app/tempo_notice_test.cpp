// The tempo controller's notice: message 122 only while the controllers are
// shown behind the staves with the tempo kind and application flag 0x4000
// asks for it; the score view's tools and the structure commands share it.

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/app_tool_services.h"
#include "app/msg_box_ex.h"
#include "app/view_options_block.h"
#include "box_driver.h"
#include "vovdoc/emf_doc.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Shows the notice through the tools' services; whether a box came up.
bool noticeShown(bool tick)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<CMsgBoxEx*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        shown = true;
        if (tick)
            QTest::mouseClick(box->findChild<QCheckBox*>(QStringLiteral("check")), Qt::LeftButton);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("button1")), Qt::LeftButton);
    });
    CEMFDoc document;
    CAppToolServices services(document);
    services.ShowTempoControllerNotice();
    // A box that never came up leaves the timer to run here.
    QApplication::processEvents();
    return shown;
}

} // namespace

TEST(TempoControllerNotice, OnlyForTheTempoBehindTheStavesWhileTheFlagAsks)
{
    struct Row {
        const char* name;
        std::uint8_t display;
        bool flag;
        bool shown;
    };
    const Row rows[] = {
        {"tempo behind the staves", 0x21, true, true},
        {"tempo filled", 0x22, true, false},
        {"tempo as lines", 0x23, true, false},
        {"velocity behind the staves", 0x11, true, false},
        {"not shown", 0x20, true, false},
        {"the user said not again", 0x21, false, false},
    };
    const std::uint8_t savedDisplay = g_VovViewBlock.Byte(kVovViewControllerDisplay);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetAppFlags(kAppFlagsDefault);
        SetAppFlag(kAppFlagShowTempoControllerNotice, row.flag);
        g_VovViewBlock.SetByte(kVovViewControllerDisplay, row.display);
        EXPECT_EQ(noticeShown(false), row.shown);
    }
    SetAppFlags(kAppFlagsDefault);
    g_VovViewBlock.SetByte(kVovViewControllerDisplay, 0x21);
    EXPECT_TRUE(noticeShown(true));
    EXPECT_FALSE(TestAppFlag(kAppFlagShowTempoControllerNotice)) << "a ticked box clears the flag";
    EXPECT_FALSE(noticeShown(false));
    SetAppFlags(kAppFlagsDefault);
    g_VovViewBlock.SetByte(kVovViewControllerDisplay, savedDisplay);
}
