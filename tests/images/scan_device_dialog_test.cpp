// The scanner's own settings dialog, built from the options of SANE's test
// backend in a private configuration, on Qt's offscreen platform: a control
// of the right kind for each option, changes that reach the device at once
// and bring the options they activate into view, and the acquisition that
// shows it for the scanner's interface, scanning what was set there or
// nothing after Cancel.

#include "../platform/sane_test_config.h"
#include "images/image_handle.h"
#include "images/scan_acquire.h"
#include "images/scan_device_dialog.h"
#include "platform/sane_scan_source.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>

namespace
{

class ScanDeviceDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        SaneTestConfig::Install();
        ASSERT_EQ(m_Source.Open("test:0", &m_pSession), platform::ScanOpenResult::Opened);
    }

    // Picks the entry `value` of the list `name` as the user would.
    static void Choose(CScanDeviceDlg& dialog, const char* name, const char* value)
    {
        auto* list = qobject_cast<QComboBox*>(dialog.Control(name));
        ASSERT_NE(list, nullptr) << name;
        const int index = list->findData(QString::fromLatin1(value));
        ASSERT_GE(index, 0) << value;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    platform::CSaneScanSource m_Source;
    std::unique_ptr<platform::IScanSession> m_pSession;
};

TEST_F(ScanDeviceDialog, EachOptionGetsAControlOfItsKind)
{
    CScanDeviceDlg dialog{*m_pSession, nullptr};
    const struct {
        const char* name;
        const char* kind;
        const char* value; // as the control shows it
    } rows[] = {
        {"mode", "QComboBox", "Gray"},
        {"depth", "QComboBox", "8"},
        {"hand-scanner", "QCheckBox", "no"},
        {"resolution", "QDoubleSpinBox", "50"},
        {"test-picture", "QComboBox", "Solid black"},
        {"tl-x", "QDoubleSpinBox", "0"},
        {"br-y", "QDoubleSpinBox", "100"},
    };
    for (const auto& row : rows) {
        QWidget* control = dialog.Control(row.name);
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_STREQ(control->metaObject()->className(), row.kind) << row.name;
        EXPECT_FALSE(control->isHidden()) << row.name;
        QString shown;
        if (auto* list = qobject_cast<QComboBox*>(control))
            shown = list->currentData().toString();
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            shown = box->isChecked() ? "yes" : "no";
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(control))
            shown = QString::number(spin->value());
        EXPECT_EQ(shown.toStdString(), row.value) << row.name;
    }
    // The range of the private configuration, in the option's unit.
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.Control("resolution"));
    EXPECT_EQ(resolution->minimum(), 1.0);
    EXPECT_EQ(resolution->maximum(), 1200.0);
    EXPECT_EQ(resolution->suffix(), " dpi");
    // Buttons and arrays have no control; nor has an unknown name.
    EXPECT_EQ(dialog.Control("button"), nullptr);
    EXPECT_EQ(dialog.Control("int-array"), nullptr);
    EXPECT_EQ(dialog.Control("no such option"), nullptr);
}

TEST_F(ScanDeviceDialog, AChangeReachesTheDeviceAndShowsWhatItActivates)
{
    CScanDeviceDlg dialog{*m_pSession, nullptr};
    QWidget* threePass = dialog.Control("three-pass");
    ASSERT_NE(threePass, nullptr);
    // Three-pass scanning is a colour mode's.
    EXPECT_TRUE(threePass->isHidden());
    Choose(dialog, "mode", "Color");
    EXPECT_FALSE(threePass->isHidden());
    Choose(dialog, "mode", "Gray");
    EXPECT_TRUE(threePass->isHidden());

    // A value outside the range comes back as the device clamps it.
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.Control("resolution"));
    resolution->setValue(100);
    const auto settings = m_pSession->DeviceSettings();
    const auto read = std::find_if(settings.begin(), settings.end(),
                                   [](const auto& s) { return s.name == "resolution"; });
    ASSERT_NE(read, settings.end());
    EXPECT_EQ(read->value, "100");
}

// The acquisition for the scanner's interface shows the device's settings
// through its wait; the page is what they were set to, and the source keeps
// them for the next session. Cancel there scans nothing.
class DialogWait : public CBlockingScanWait
{
public:
    explicit DialogWait(std::function<bool(CScanDeviceDlg&)> answer) : m_Answer(std::move(answer))
    {
    }
    bool ShowDeviceSettings(platform::IScanSession& session) override
    {
        ++shown;
        CScanDeviceDlg dialog{session, nullptr};
        return m_Answer(dialog);
    }
    int shown = 0;

private:
    std::function<bool(CScanDeviceDlg&)> m_Answer;
};

TEST_F(ScanDeviceDialog, TheScannersInterfaceScansWhatWasSetThere)
{
    m_pSession.reset();
    SetScanSource(&m_Source);
    SetScanDeviceName("test:0");
    DialogWait scan{[](CScanDeviceDlg& dialog) {
        Choose(dialog, "test-picture", "Solid white");
        qobject_cast<QDoubleSpinBox*>(dialog.Control("resolution"))->setValue(40);
        return true;
    }};
    ImageHandle handle;
    ASSERT_EQ(ImgAcquire(scan, true, &handle, false), 0);
    EXPECT_EQ(scan.shown, 1);
    const ImageRecord* page = ImgRecord(handle.get());
    // 80 mm wide at the 40 dpi set in the dialog, not the 300 set before it.
    EXPECT_EQ(ImageGetWidth(page), 125);
    EXPECT_EQ(ImageGetBitmapInfo(page)->biYPelsPerMeter, 1574);
    // White in handle sense: every bit set.
    EXPECT_EQ(ImageGetRow(page, 0)[0], 0xFF);

    std::unique_ptr<platform::IScanSession> again;
    ASSERT_EQ(m_Source.Open("test:0", &again), platform::ScanOpenResult::Opened);
    const auto settings = again->DeviceSettings();
    const auto picture = std::find_if(settings.begin(), settings.end(),
                                      [](const auto& s) { return s.name == "test-picture"; });
    ASSERT_NE(picture, settings.end());
    EXPECT_EQ(picture->value, "Solid white");
    again.reset();

    DialogWait cancel{[](CScanDeviceDlg&) { return false; }};
    ImgRequestCapability(kScanRequestBitDepth, 1);
    EXPECT_EQ(ImgAcquire(cancel, true, &handle, false), -1);
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(handle, nullptr);
    // Cancelled like a transfer: the requests stay for the next scan.
    EXPECT_EQ(ImgPendingRequests().size(), 1u);
    // Without the interface the dialog does not come.
    DialogWait plain{[](CScanDeviceDlg&) { return false; }};
    EXPECT_EQ(ImgAcquire(plain, false, &handle, false), 0);
    EXPECT_EQ(plain.shown, 0);
    ImgClearRequests();
    SetScanSource(nullptr);
    SetScanDeviceName({});
}

} // namespace
