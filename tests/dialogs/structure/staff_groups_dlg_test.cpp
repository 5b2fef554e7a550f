// The bracketing dialog on a master table of four staves: its buttons group
// the selected staves, its check boxes repair the groups and derive the
// barline groups, and OK is refused, with the staff at fault named and
// selected, while a group is open.

#include "dialogs/structure/staff_groups_dlg.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace
{

// Builds a table with one staff for each word, numbering the parts 0, 1, 2 and so on, so that
// entry n takes its name from kNames[n]. The caller must not pass more words than m_aEntries can
// hold.
SystemStaffTable fourStaves(const std::vector<std::uint16_t>& words)
{
    SystemStaffTable table{};
    for (const std::uint16_t word : words) {
        StaffEntry& entry = table.m_aEntries[table.m_nCount];
        entry.m_bPart = static_cast<std::uint8_t>(table.m_nCount);
        entry.m_wGroupBits = word;
        ++table.m_nCount;
    }
    return table;
}

std::vector<std::uint16_t> wordsOf(const SystemStaffTable& table)
{
    std::vector<std::uint16_t> words;
    for (int entry = 0; entry < table.m_nCount; ++entry)
        words.push_back(table.m_aEntries[entry].m_wGroupBits);
    return words;
}

const std::vector<std::string> kNames = {"Flute", "Violin", "Viola", "Cello"};

class AnsweringBox : public platform::IMessageBox
{
public:
    // The box installs itself for its own lifetime and the destructor puts the previous one back,
    // so several boxes must be destroyed in reverse order. Copying is deleted because a copy's
    // destructor would also restore the previous box.
    explicit AnsweringBox(platform::MsgAnswer answer) : m_Answer(answer) { m_pPrevious = platform::SetMessageBox(this); }
    ~AnsweringBox() override { platform::SetMessageBox(m_pPrevious); }
    AnsweringBox(const AnsweringBox&) = delete;
    AnsweringBox& operator=(const AnsweringBox&) = delete;
    platform::MsgAnswer Show(const platform::Message& message) override
    {
        m_aShown.push_back(message);
        return m_Answer;
    }
    std::vector<platform::Message> m_aShown;

private:
    platform::MsgAnswer m_Answer;
    platform::IMessageBox* m_pPrevious = nullptr;
};

} // namespace

TEST(StaffGroupsDialog, ButtonsGroupTheSelectionAndBarlinesCanFollow)
{
    // The dialog works on the caller's table by reference, so each click below can be checked in
    // it directly. The lone 0x002 on the last staff is already gone once the constructor returns.
    SystemStaffTable table = fourStaves({0x000, 0x000, 0x000, 0x002});
    CStaffGroupsDlg dialog(table, kNames);
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0, 0, 0, 0})) << "a stray mark goes";
    EXPECT_EQ(dialog.List().item(1)->text().toStdString(), "2   Violin");
    EXPECT_FALSE(dialog.Button(1024)->isEnabled()) << "Brace with nothing selected";
    EXPECT_TRUE(dialog.Button(1028)->isEnabled());

    dialog.Select({1, 2});
    ASSERT_TRUE(dialog.Button(1024)->isEnabled());
    dialog.Button(1024)->click();
    // Each hex digit holds one kind of group: 3 opens it, 1 continues it, 5 closes it, and 7 does
    // both on a single staff. Violin gets 0x030 and Viola 0x050, a closed pair in the middle
    // digit.
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0x000, 0x030, 0x050, 0x000}));

    dialog.Check(1041)->setChecked(true);
    // The barline digit now copies the bracket, 3 and 5 on the middle staves. The outer staves are
    // not adjacent, so each becomes a group of one, 7.
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0x007, 0x033, 0x055, 0x007}));
    EXPECT_FALSE(dialog.Button(1027)->isEnabled()) << "barline groups are derived";
    EXPECT_FALSE(dialog.Button(1028)->isEnabled());

    dialog.Button(1029)->click();
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0x003, 0x001, 0x001, 0x005}))
        << "staves in no bracket share one barline group";
    dialog.Select({0, 1});
    dialog.Button(1025)->click();
    // The new pair takes the highest digit and its own barline group. The two staves left over are
    // neighbours and share another, 3 and 5.
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0x303, 0x505, 0x003, 0x005}));
    // The grand staff loses its second staff: repaired, it is a group of one.
    dialog.Select({1});
    dialog.Button(1026)->click();
    // Staff 0 keeps a group of one, 7, in both digits. Staff 1 is free again and joins the two
    // below it, which makes the barline group 3, 1, 5.
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0x707, 0x003, 0x001, 0x005}));
}

TEST(StaffGroupsDialog, OkIsRefusedWhileAGroupIsOpen)
{
    struct Case {
        platform::MsgAnswer answer;
        int result;
    };
    for (const Case& c : {Case{platform::MsgAnswer::Retry, -1}, Case{platform::MsgAnswer::Cancel, QDialog::Rejected}}) {
        // 0x010 on the third staff continues a group that nothing opens or closes. The message
        // counts staves from 1, hence "3", while the selected row is 2.
        SystemStaffTable table = fourStaves({0x000, 0x000, 0x010, 0x000});
        CStaffGroupsDlg dialog(table, kNames);
        AnsweringBox box(c.answer);
        // A fresh QDialog already has result 0, which equals Rejected. The -1 makes it visible
        // that Retry leaves the result alone while Cancel ends the dialog.
        dialog.setResult(-1);
        dialog.accept();
        ASSERT_EQ(box.m_aShown.size(), 1u);
        EXPECT_EQ(box.m_aShown[0].textId, 118);
        EXPECT_EQ(box.m_aShown[0].args, (std::vector<std::string>{"3", "Viola"}));
        ASSERT_EQ(dialog.List().selectedItems().size(), 1);
        EXPECT_EQ(dialog.List().row(dialog.List().selectedItems().front()), 2);
        EXPECT_EQ(dialog.result(), c.result);
    }
    SystemStaffTable sound = fourStaves({0x030, 0x050, 0x000, 0x000});
    CStaffGroupsDlg dialog(sound, kNames);
    AnsweringBox box(platform::MsgAnswer::Cancel);
    dialog.accept();
    EXPECT_TRUE(box.m_aShown.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
