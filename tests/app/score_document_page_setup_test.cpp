// Page Setup, Instrument Templates, the System Manager and Stave Templates
// with their dialogs answered by script: what the commands hand the
// dialogs, and what OK and Cancel leave; the update rules of the
// structural commands.

#include "dialogs/bracket_dlg.h"
#include "dialogs/structure_dialogs.h"
#include "score_document_fixture.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/structure_commands.h"

#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <optional>

namespace
{

// Answers the structure dialogs by script so that the tests below can check the commands behind
// them without a user. Each override first notes what the command handed it, then either refuses
// and leaves the argument as it came, or writes the prepared answer into it; an unset answer
// stands for Cancel. The System Manager differs in that its result code is set apart from its
// answer. Some tests pass the object straight to the command function, others install it with
// SetStructureDialogs and go through the fixture, putting the former dialogs back afterwards.
class ScriptedStructureDialogs : public IStructureDialogs
{
public:
    bool PageSetup(PageSetupChoice& choice) override
    {
        // Noted before the answer is looked at, so a cancelled run can still check what the
        // command offered.
        m_Shown = choice;
        if (!m_PageAnswer)
            return false;
        choice = *m_PageAnswer;
        return true;
    }
    bool InstrumentTemplates(CEMFDoc&, InstrumentTemplateTable& table, int templateIndex) override
    {
        m_nTemplateShown = templateIndex;
        // Any negative count means Cancel. Zero would count as OK with an empty header count,
        // which is why the field starts at -1 and not at 0.
        if (m_nTemplateCount < 0)
            return false;
        // Only the first header word is replaced; the rest of the table goes back to the command
        // as it was handed in.
        table.m_awHeader[0] = static_cast<std::uint16_t>(m_nTemplateCount);
        return true;
    }

    int SystemManager(CEMFDoc& /*doc*/, int mode, SystemManagerChoice& choice) override
    {
        m_nModeShown = mode;
        // The answer is copied whatever the result code is. A Cancel row therefore returns a
        // filled choice too, and the test shows that the command goes by the code and not by the
        // contents.
        if (m_SystemManagerAnswer)
            choice = *m_SystemManagerAnswer;
        return m_nSystemManagerResult;
    }
    bool StaveTemplates(StaffTypeTable& types) override
    {
        m_nStaffTypesShown = types.m_nCount;
        if (!m_StaffTypesAnswer)
            return false;
        types = *m_StaffTypesAnswer;
        return true;
    }

    bool StaffGroups(SystemStaffTable& table, const std::vector<std::string>& partNames) override
    {
        m_nStaffGroupsShown = table.m_nCount;
        m_aPartNamesShown = partNames;
        if (!m_StaffGroupsAnswer)
            return false;
        // The answer is read by entry number without a range check, so it must hold at least
        // table.m_nCount values. The whole group word is replaced, not merged with the bits
        // already there.
        for (int entry = 0; entry < table.m_nCount; ++entry)
            table.m_aEntries[entry].m_wGroupBits = (*m_StaffGroupsAnswer)[static_cast<std::size_t>(entry)];
        return true;
    }

    std::optional<std::vector<std::uint16_t>> m_StaffGroupsAnswer;
    int m_nStaffGroupsShown = -1;
    std::vector<std::string> m_aPartNamesShown;
    std::optional<PageSetupChoice> m_PageAnswer;
    // 2 is the code the Cancel row uses, so a test that sets nothing gets a cancelled System
    // Manager.
    int m_nSystemManagerResult = 2;
    std::optional<SystemManagerChoice> m_SystemManagerAnswer;
    // -1 is not a mode a test hands over, so finding it afterwards proves that the System Manager
    // was never opened.
    int m_nModeShown = -1;
    std::optional<StaffTypeTable> m_StaffTypesAnswer;
    int m_nStaffTypesShown = -1;
    PageSetupChoice m_Shown;
    int m_nTemplateCount = -1;
    int m_nTemplateShown = -1;
};

} // namespace

TEST(ScoreDocumentPageSetup, OkAppliesTheFormatAndStoresThePaperCancelChangesNothing)
{
    struct Row {
        const char* name;
        bool ok;
    };
    for (const Row& row : {Row{"OK", true}, Row{"Cancel", false}}) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        CEMFDoc& model = fixture.doc.GetModel();
        // Copied by value, since the command may change the format and the later checks need the
        // old margin.
        const PageFormat before = *GetEffectivePageFormat(fixture.Context(), 0);
        ScriptedStructureDialogs dialogs;
        if (row.ok) {
            PageSetupChoice answer;
            answer.m_Format = before;
            // Word 10 is the one LeftMargin() reads: raising it by 60 must raise the effective
            // left margin by 60 on OK.
            answer.m_Format.m_awWords[10] = static_cast<std::uint16_t>(before.LeftMargin() + 60);
            answer.m_nScope = 0;
            answer.m_bViewCheck = true;
            answer.m_nPaperKind = 2;
            answer.m_nOrientation = 1;
            answer.m_nPaperWidth = 2480;
            answer.m_nPaperHeight = 3508;
            dialogs.m_PageAnswer = answer;
        }
        // Bit 0 is set beforehand and must survive. OK with the view check adds bit 1, giving 0x01
        // | 0x02 = 0x03, and Cancel leaves 0x01. The mode word likewise starts with an unrelated
        // bit, so clearing the whole word instead of the running bit would show.
        std::uint8_t viewOptions = 0x01;
        std::uint32_t modes = 0x100;
        EXPECT_EQ(OnPageSetup(model, dialogs, viewOptions, &modes), row.ok ? 1 : 0);
        EXPECT_EQ(dialogs.m_Shown.m_nScope, 0) << "the dialog starts at the whole score";
        EXPECT_EQ(dialogs.m_Shown.m_Format.LeftMargin(), before.LeftMargin());
        EXPECT_FALSE(dialogs.m_Shown.m_bViewCheck);
        EXPECT_EQ(modes, 0x100u) << "the running bit is cleared again";
        EXPECT_EQ(viewOptions, row.ok ? 0x03 : 0x01);
        // Byte 18 receives the paper kind and word 24 the paper width. The block is global and the
        // Cancel row runs after the OK row, so its expectation holds only if the block is back at
        // the built-in values by then.
        EXPECT_EQ(g_VovDocBlock.Byte(18), row.ok ? 2 : kBuiltInVovDocument[18]);
        EXPECT_EQ(g_VovDocBlock.Word(24), row.ok ? 2480 : VovDocumentBlock{{kBuiltInVovDocument}}.Word(24));
        EXPECT_EQ(GetEffectivePageFormat(fixture.Context(), 0)->LeftMargin(),
                  before.LeftMargin() + (row.ok ? 60 : 0));
        EXPECT_EQ(fixture.doc.IsModified(), row.ok);
        EXPECT_EQ(CanUndo(model.GetHeader()) != 0, row.ok);
    }
}

TEST(ScoreDocumentPageSetup, InstrumentTemplatesFoldTheIndicesIntoTheEditedTable)
{
    ScoreDocumentFixture fixture;
    CEMFDoc& model = fixture.doc.GetModel();
    CScore& score = *model.GetScore();
    SystemStaffTable* master = score.GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    // Index 3 is valid for a larger template table but not for the two templates the dialog leaves
    // later, so it has to be folded: 3 % 2 = 1.
    master->m_aEntries[1].m_abVoiceTemplates[0] = 3;
    ScriptedStructureDialogs dialogs;
    EXPECT_EQ(OnInstrumentTemplates(model, dialogs), 0) << "Cancel";
    // The table is asked for again instead of read through master, so the check sees what the
    // score holds after the command.
    EXPECT_EQ(score.GetMasterStaffTable(0)->m_aEntries[1].m_abVoiceTemplates[0], 3);
    dialogs.m_nTemplateCount = 2;
    EXPECT_EQ(OnInstrumentTemplates(model, dialogs), 1);
    EXPECT_EQ(score.GetInstrumentTemplates()->m_awHeader[0], 2);
    EXPECT_EQ(score.GetMasterStaffTable(0)->m_aEntries[1].m_abVoiceTemplates[0], 1) << "3 mod 2";
    EXPECT_TRUE(fixture.doc.IsModified());
}

// Edit > Bracketing > Options shows the master table's staves with their
// instruments; Cancel changes nothing, OK writes the groups, and the
// bracketing the menu shows follows the first staff.
TEST(ScoreDocumentPageSetup, TheBracketingDialogGroupsTheMasterTable)
{
    ScoreDocumentFixture fixture;
    CEMFDoc& model = fixture.doc.GetModel();
    const SystemStaffTable* master = model.GetScore()->GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->m_nCount, 2);
    const std::uint16_t before = master->m_aEntries[0].m_wGroupBits;
    ScriptedStructureDialogs dialogs;
    // The installed dialogs are a local object, so the previous pointer is kept and must be put
    // back before this one goes out of scope.
    IStructureDialogs* previous = SetStructureDialogs(&dialogs);
    ASSERT_TRUE(fixture.Run(ID_BRACKETING_OPTIONS));
    EXPECT_EQ(dialogs.m_nStaffGroupsShown, 2);
    // The names come for every possible part, not just for the two staves in the table, so a
    // staff's part number can index them directly.
    EXPECT_EQ(dialogs.m_aPartNamesShown.size(), std::size_t{kMaxParts});
    EXPECT_EQ(model.GetScore()->GetMasterStaffTable(0)->m_aEntries[0].m_wGroupBits, before) << "Cancel";
    EXPECT_FALSE(fixture.doc.IsModified());

    // One group word for each of the two master entries, in table order.
    dialogs.m_StaffGroupsAnswer = std::vector<std::uint16_t>{0x037, 0x055};
    ASSERT_TRUE(fixture.Run(ID_BRACKETING_OPTIONS));
    SetStructureDialogs(previous);
    master = model.GetScore()->GetMasterStaffTable(0);
    // The mask keeps the low three bits of each of the lowest three hex digits. Both answers lie
    // wholly inside it, so they must come back unchanged, while bits outside the mask are not
    // compared.
    EXPECT_EQ(master->m_aEntries[0].m_wGroupBits & 0x777, 0x037);
    EXPECT_EQ(master->m_aEntries[1].m_wGroupBits & 0x777, 0x055);
    EXPECT_TRUE(fixture.doc.IsModified());
    EXPECT_EQ(fixture.State(ID_BRACKETING_BRACE).GetCheck(), 1);
}

// The update rules of the structural commands over document states: with
// and without a score, a system of one staff, the dialogs installed, the
// bracketing the score shows.
TEST(ScoreDocumentPageSetup, StructuralCommandStates)
{
    struct Row {
        const char* name;
        int command;
        bool enabled;
        int check;
    };
    const auto check = [](ScoreDocumentFixture& fixture, const Row& row) {
        SCOPED_TRACE(row.name);
        const CCmdUI ui = fixture.State(row.command);
        EXPECT_EQ(ui.IsEnabled(), row.enabled);
        EXPECT_EQ(ui.GetCheck(), row.check);
    };
    {
        ScoreDocumentFixture fixture;
        ScoreContext* context = fixture.Context();
        // Cursor 0 is taken down level by level, from score part to page to system to stave,
        // because each selection works within the one above it.
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
        for (const Row& row : {Row{"bracketing options without its dialog", 32945, false, 0},
                               Row{"insert staff above", 32917, true, 0},
                               Row{"insert staff below", 32919, true, 0},
                               Row{"remove staff of two", 32921, true, 0},
                               Row{"remove the only score part", 32831, false, 0},
                               Row{"remove a system of three", 32833, true, 0},
                               Row{"insert score part", 32829, true, 0},
                               Row{"page setup without its dialog", 32818, false, 0},
                               Row{"templates without their dialog", 32816, false, 0},
                               Row{"system manager not there", 32819, false, 0},
                               Row{"bracketing none shown", 32951, true, 1},
                               Row{"brace not shown", 32952, true, 0}})
            check(fixture, row);
        // The same commands that were disabled above are asked again, so the installed dialogs are
        // the only thing that differs.
        ScriptedStructureDialogs dialogs;
        IStructureDialogs* previous = SetStructureDialogs(&dialogs);
        check(fixture, Row{"page setup with its dialog", 32818, true, 0});
        check(fixture, Row{"templates with their dialog", 32816, true, 0});
        check(fixture, Row{"system manager with its dialog", 32819, true, 0});
        check(fixture, Row{"bracketing options with its dialog", 32945, true, 0});
        SetStructureDialogs(previous);
        // The selected system goes from two staves to one, which turns the same command from
        // enabled to disabled.
        ASSERT_TRUE(fixture.Run(32921));
        check(fixture, Row{"remove the last staff", 32921, false, 0});
        // The bracketing commands behave as one choice: picking the brace moves the check from
        // 32951 to 32952.
        ASSERT_TRUE(fixture.Run(32952));
        check(fixture, Row{"brace chosen", 32952, true, 1});
        check(fixture, Row{"none no longer", 32951, true, 0});
    }
    {
        ScoreDocumentFixture fixture;
        fixture.doc.GetModel().DeleteContents();
        for (const Row& row : {Row{"no score: insert staff", 32917, false, 0},
                               Row{"no score: remove system", 32833, false, 0},
                               Row{"no score: bracketing", 32952, false, 0}})
            check(fixture, row);
    }
}

// The System Manager opens in the document's mode, which goes back to 0;
// Apply to New leaves the request in the document (voice filters only with
// Visibility, for the voices shown unchecked) and any other answer none, an
// earlier request dropped either way.
TEST(ScoreDocumentSystemManager, ApplyToNewLeavesItsRequestInTheDocument)
{
    SystemManagerChoice answer;
    // The staves are chosen in reverse order, so a request that sorted them or numbered them
    // afresh would fail the checks on entries 0 and 1.
    answer.m_anStaves = {1, 0};
    // The lists go by position in the choice, not by staff number. The request holds the inverse:
    // {true, false, true, true} becomes {0, 1, 0, 0}, and the second list puts a 1 on its first
    // voice.
    answer.m_abVoicesShown = {{true, false, true, true}, {false, true, true, true}};
    answer.m_bSpacing = true;
    answer.m_bMaster = true;
    // The counts serve as marks that show whether each table reached its own place in the request.
    answer.m_StaffTable.m_nCount = 2;
    answer.m_StaffData.m_Master.m_nCount = 2;
    answer.m_StaffTypes.m_nCount = 3;
    answer.m_Templates.m_awHeader[0] = 7;
    struct Row {
        const char* name;
        int result;
        bool visibility;
        bool request;
        std::array<int, 4> firstVoices; // left out, of the first chosen staff
    };
    const Row rows[] = {
        {"Apply to New with Visibility", kSystemManagerApplyToNew, true, true, {0, 1, 0, 0}},
        {"Apply to New without Visibility", kSystemManagerApplyToNew, false, true, {0, 0, 0, 0}},
        {"OK", 1, true, false, {}},
        {"Cancel", 2, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture;
        CEMFDoc& model = fixture.doc.GetModel();
        model.m_bSystemManagerMode = 1;
        // An earlier request is planted so that a null pointer after OK or Cancel proves it was
        // dropped, and not merely that none was made.
        model.m_pNewScoreRequest = std::make_unique<NewScoreRequest>();
        ScriptedStructureDialogs dialogs;
        dialogs.m_nSystemManagerResult = row.result;
        answer.m_bVisibility = row.visibility;
        dialogs.m_SystemManagerAnswer = answer;
        EXPECT_EQ(OnSystemManager(model, dialogs, false), row.result);
        // The dialog must see mode 1 although the document's mode is 0 afterwards, so the mode has
        // to be read before it is reset.
        EXPECT_EQ(dialogs.m_nModeShown, 1);
        EXPECT_EQ(model.m_bSystemManagerMode, 0);
        // Has to stop the test on a mismatch, since the request is dereferenced below.
        ASSERT_EQ(model.m_pNewScoreRequest != nullptr, row.request);
        if (!row.request)
            continue;
        const NewScoreRequest& request = *model.m_pNewScoreRequest;
        EXPECT_EQ(request.m_nNewScoreStaves, 2);
        EXPECT_EQ(request.m_anNewScoreStaves[0], 1);
        EXPECT_EQ(request.m_anNewScoreStaves[1], 0);
        EXPECT_EQ(request.m_abNewScoreVoices[0], row.firstVoices);
        EXPECT_EQ(request.m_abNewScoreVoices[1][0], row.visibility ? 1 : 0);
        EXPECT_EQ(request.m_bNewScoreVisibility, row.visibility);
        EXPECT_TRUE(request.m_bNewScoreSpacing);
        EXPECT_TRUE(request.m_bNewScoreMaster);
        // The answer does not switch these two options on, so they must stay off while spacing and
        // master come through.
        EXPECT_FALSE(request.m_bNewScoreVoices);
        EXPECT_FALSE(request.m_bNewScorePartNames);
        EXPECT_EQ(request.m_NewScoreStaffTable.m_nCount, 2);
        EXPECT_EQ(request.m_NewScoreStaffData.m_Master.m_nCount, 2);
        EXPECT_EQ(request.m_NewScoreStaffTypes.m_nCount, 3);
        EXPECT_EQ(request.m_NewScoreTemplates.m_awHeader[0], 7);
        EXPECT_FALSE(fixture.doc.IsModified()) << "the score itself is not changed";
    }
}

// Stave Templates (Shift and Ctrl held): OK gives the score the edited
// staff types in one undoable step; Cancel changes nothing. The System
// Manager is not asked.
TEST(ScoreDocumentSystemManager, StaveTemplatesEditTheStaffTypes)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ScoreDocumentFixture fixture;
        CEMFDoc& model = fixture.doc.GetModel();
        const StaffTypeTable before = *model.GetScore()->GetStaffTypes();
        ScriptedStructureDialogs dialogs;
        if (ok) {
            // Starts from a full copy so that the size of type 0 is the only difference between
            // the old table and the new one.
            StaffTypeTable edited = before;
            edited.m_aTypes[0].m_nSize = 80;
            dialogs.m_StaffTypesAnswer = edited;
        }
        // The last argument picks Stave Templates instead of the System Manager; the mode still
        // being -1 below confirms that only one dialog was opened.
        EXPECT_EQ(OnSystemManager(model, dialogs, true), ok ? 1 : 0);
        EXPECT_EQ(dialogs.m_nStaffTypesShown, before.m_nCount);
        EXPECT_EQ(dialogs.m_nModeShown, -1);
        EXPECT_EQ(model.GetScore()->GetStaffTypes()->m_aTypes[0].m_nSize, ok ? 80 : before.m_aTypes[0].m_nSize);
        if (!ok)
            continue;
        // 57643 is Undo. A single run must bring the old size back, so the edit may not be split
        // over several steps. The Cancel row has left the loop by now, having nothing to undo.
        ASSERT_TRUE(fixture.Run(57643));
        EXPECT_EQ(model.GetScore()->GetStaffTypes()->m_aTypes[0].m_nSize, before.m_aTypes[0].m_nSize);
    }
}
