// File > Page Setup... and Edit > Instrument Templates...: what each hands
// its dialog and what it does with the answer.

#include "vovdoc/commands/structure_commands.h"

#include "dialogs/structure_dialogs.h"
#include "editops/template_indices.h"
#include "store/score_access.h"
#include "store/score_header.h"
#include "platform/vov_document_block.h"
#include "vovdoc/commands/structure_steps.h"

namespace
{

// The level code of the whole score, whose index the dialog starts from.
constexpr int kScoreLevel = 16;
// Byte 1 of the view options: the bit the dialog's check box shows.
constexpr std::uint8_t kViewCheckBit = 0x02;
// The "VOVDocument" fields of the paper of new documents.
constexpr std::size_t kPaperKindByte = 18;
constexpr std::size_t kOrientationByte = 19;
constexpr std::size_t kPaperWidthWord = 24;
constexpr std::size_t kPaperHeightWord = 26;
// An indent choice n gives (n - 1) of these, in inches.
constexpr double kIndentStep = 0.5;

} // namespace

// The answer is used in two ways. The view option and the paper of new documents are stored as
// soon as the dialog is accepted, while the page format goes through a score transaction. The
// return value reports only the transaction, so 0 can also follow an accepted dialog.
int OnPageSetup(CEMFDoc& doc, IStructureDialogs& dialogs, std::uint8_t& viewOptions,
                std::uint32_t* modeFlags)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    const CCurrentScoreScope current(doc.GetHeader());
    // These two steps come before the dialog, so they take place even when it is cancelled.
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    PageSetupChoice choice;
    choice.m_pDoc = &doc;
    if (const PageFormat* format = GetEffectivePageFormat(score->GetContext(), 0))
        choice.m_Format = *format;
    // The dialog deals in list indices and the score in level codes; LevelCodeAt turns the chosen
    // index back into a code after the dialog.
    choice.m_nScope = LevelCodeIndex(kScoreLevel);
    // Read before the dialog and kept, since an indent choice of 0 applies this same value again
    // at the chosen level.
    const double indent = score->GetFirstSystemIndent(0);
    choice.m_dFirstSystemIndent = indent;
    choice.m_bViewCheck = (viewOptions & kViewCheckBit) != 0;
    if (!dialogs.PageSetup(choice))
        return 0;
    // Only the one bit is set or cleared; the other view options keep their state.
    viewOptions = static_cast<std::uint8_t>(choice.m_bViewCheck ? viewOptions | kViewCheckBit
                                                                : viewOptions & ~kViewCheckBit);
    g_VovDocBlock.SetByte(kPaperKindByte, static_cast<std::uint8_t>(choice.m_nPaperKind));
    g_VovDocBlock.SetByte(kOrientationByte, static_cast<std::uint8_t>(choice.m_nOrientation));
    g_VovDocBlock.SetWord(kPaperWidthWord, static_cast<std::uint16_t>(choice.m_nPaperWidth));
    g_VovDocBlock.SetWord(kPaperHeightWord, static_cast<std::uint16_t>(choice.m_nPaperHeight));
    // The flag stays set through the transaction and the MIDI rebuild. There is no return before
    // it is cleared, and an early exit added in between would leave it set.
    if (modeFlags != nullptr)
        *modeFlags |= kModePageSetupRunning;
    const int level = LevelCodeAt(choice.m_nScope);
    bool changed = false;
    {
        // The format is changed through a separate working score object, which this block destroys
        // before the indent is applied to the document's score.
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            working.SetPageFormatAtLevel(choice.m_Format, level);
            changed = doc.EndScoreTransaction(working, true, nullptr) != 0;
        }
    }
    // Choice 1 gives an indent of 0 and choice 3 gives 1 inch. When the transaction did not go
    // through, the indent is left alone too.
    if (changed)
        score->ApplyFirstSystemIndent(level, choice.m_nIndentChoice != 0
                                                 ? (choice.m_nIndentChoice - 1) * kIndentStep
                                                 : indent);
    RebuildScoreMidi(score->GetContext(), 0);
    if (modeFlags != nullptr)
        *modeFlags &= ~kModePageSetupRunning;
    doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
    return changed ? 1 : 0;
}

int OnInstrumentTemplates(CEMFDoc& doc, IStructureDialogs& dialogs)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    const CCurrentScoreScope current(doc.GetHeader());
    ClearSelectionBeforeChange(doc);
    // The dialog edits a copy, so Cancel leaves the score's templates as they are.
    InstrumentTemplateTable table = *score->GetInstrumentTemplates();
    const SystemStaffTable* staves = score->GetStaffTable(0);
    const int staff = score->GetStaveIndex(0);
    // The dialog opens on the template of the first voice of cursor 0's staff, or on entry 0 when
    // there is no staff table or the stave index is negative.
    const int templateIndex =
        staves != nullptr && staff >= 0 ? staves->m_aEntries[staff].m_abVoiceTemplates[0] : 0;
    if (!dialogs.InstrumentTemplates(doc, table, templateIndex))
        return 0;
    bool changed = false;
    {
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            *working.GetInstrumentTemplates() = table;
            // The indices are fitted after the new table is in place and before the transaction
            // ends, so both changes are committed together.
            FitTemplateIndices(working.GetContext());
            changed = doc.EndScoreTransaction(working, true, nullptr) != 0;
        }
    }
    RebuildScoreMidi(score->GetContext(), 0);
    return changed ? 1 : 0;
}
