#include "vovdoc/commands/recognized_score.h"

#include "editops/measure_numbers.h"
#include "store/midi_channels.h"
#include "store/part_midi.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_scans.h"
#include "store/undo_journal.h"
#include "platform/vov_document_block.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/page_images.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_controllers.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_staff_tables.h"

#include <cstdlib>
#include <filesystem>

namespace
{

constexpr int kSetUpCursor = 3;
// The score part flag the recognition sets when it dropped voices.
constexpr std::uint8_t kPartDroppedVoices = 0x80;
// The part flags a read file leaves: the session's bit 7 kept, bit 2 set.
constexpr std::uint8_t kPartFlagsAsRead = 0x04;
// The first time signature's word: denominator in the high byte, numerator
// in the low four bits of the low byte.
bool isTwoFour(int timeSig)
{
    return ((timeSig >> 8) & 0xFF) == 4 && (timeSig & 0x0F) == 2;
}

// Recognition writes its barlines without a measure number or the x that
// the barlines of one system column share (bytes 20 and 18 of a "barl"):
// they are numbered as every barline put in by hand is, so that the column
// lookups and the measure numbers hold from the start.
void numberRecognisedMeasures(ScoreContext* context)
{
    for (int part = 0; part < GetScorePartCount(context); ++part)
        RenumberMeasures(context, part);
}

// Calls visit(part) for every score part of the version.
template <typename Visit> void forEachScorePart(ScoreContext* context, Visit&& visit)
{
    ResetCursor(context, kSetUpCursor);
    for (int part = 0; SelectScorePart(context, kSetUpCursor, part) != 0; ++part) {
        visit(*GetScoreCursor(context, kSetUpCursor)->m_pScorePart);
        UnselectScorePart(context, kSetUpCursor);
    }
    ResetCursor(context, kSetUpCursor);
}

} // namespace

bool RecognitionDroppedVoices(CEMFDoc& doc, bool reported)
{
    if (reported)
        return true;
    bool dropped = false;
    if (doc.GetScore() != nullptr)
        forEachScorePart(doc.GetScore()->GetContext(), [&](ScorePart& part) {
            dropped = dropped || (part.m_bFlags3 & kPartDroppedVoices) != 0;
        });
    return dropped;
}

void SetUpRecognizedScore(CEMFDoc& doc, const std::string& firstImage)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return;
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = score->GetContext();
    ResetCursor(context, kSetUpCursor);
    SelectScorePart(context, kSetUpCursor, 0);
    if (isTwoFour(GetFirstTimeSig(score, kSetUpCursor)))
        context->m_nTempo = static_cast<std::int16_t>(context->m_nTempo / 2);
    IMidiLink* link = GetMidiLink();
    if (link != nullptr) {
        link->SetTempo(header, context, std::abs(context->m_nTempo));
        link->RemapPorts(header, context);
    }
    score->AttachContext(GetActiveScoreContext(header));
    context = score->GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    FixStaffGroups(context);
    ApplyInstalledStaffGroups(*score, 0);
    numberRecognisedMeasures(context);
    g_VovDocBlock.CountRecognition();
    EnableUndo(header, 1);
    SetUndoGate(header, 1);
    doc.m_strProposedName = std::filesystem::path(firstImage).replace_extension(".vov").string();
    if (link != nullptr) {
        link->RenameScore(header, context, doc.m_strProposedName,
                          std::filesystem::path(doc.m_strProposedName).filename().string());
        link->SetMidiModifiedFlag(header, context, false);
    }
    if (IScoreControllers* controllers = score->GetControllers())
        controllers->AttachDocument(*score, true);
    AssignMidiChannels(context);
    InitAllMidi(context);
    SpreadPartPans(context);
    // The conversion repairs the voices of the recognised stems.
    if (link != nullptr)
        link->SetVoiceRepairMode(true);
    RebuildScoreMidi(context, 0);
    if (link != nullptr)
        link->SetVoiceRepairMode(false);
    CleanUpAfterRecognition(doc);
    forEachScorePart(score->GetContext(), [](ScorePart& part) {
        part.m_bFlags3 = static_cast<std::uint8_t>((part.m_bFlags3 & kPartDroppedVoices) | kPartFlagsAsRead);
        part.m_bFlags2 = static_cast<std::uint8_t>(part.m_bFlags2 & ~kNodeSelected);
    });
    // The recognised score is in no file yet: whatever the System Report's
    // answer, closing it asks first.
    doc.SetModifiedFlag(true);
}

void SetUpRecognitionIntoDocument(CEMFDoc& doc)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return;
    g_VovDocBlock.CountRecognition();
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = score->GetContext();
    // A score that was only the recognised part starts its journal there;
    // otherwise the user's earlier steps stay undoable.
    if (GetScorePartCount(context) == 1) {
        InitUndoBaseline(header);
    } else {
        EnableUndo(header, 1);
        SetUndoGate(header, 1);
    }
    doc.SetModifiedFlag(true);
    doc.m_bHasPageImages = 1;
    numberRecognisedMeasures(context);
    AssignMidiChannels(context);
    InitAllMidi(context);
    RebuildScoreMidi(context, 0);
    doc.UpdateAllViews(kContentChangedHint, ViewHintRecord{});
}

SystemReportFigures CountSystemReport(CEMFDoc& doc)
{
    SystemReportFigures figures;
    if (doc.GetScore() == nullptr)
        return figures;
    ScoreContext* context = doc.GetScore()->GetContext();
    CursorMark start{};
    SaveCursor(context, 0, start);
    ResetCursor(context, 0);
    for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part) {
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
            ++figures.m_nPages;
            for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
                ++figures.m_nSystems;
                const int staves = GetStaveCount(context, 0);
                if (staves > figures.m_nMostStaves) {
                    figures.m_nMostStaves = staves;
                    figures.m_nMostPage = figures.m_nPages;
                    figures.m_nMostCount = 0;
                }
                figures.m_nMostCount += staves == figures.m_nMostStaves ? 1 : 0;
                if (figures.m_nFewestCount == 0 || staves < figures.m_nFewestStaves) {
                    figures.m_nFewestStaves = staves;
                    figures.m_nFewestPage = figures.m_nPages;
                    figures.m_nFewestCount = 0;
                }
                figures.m_nFewestCount += staves == figures.m_nFewestStaves ? 1 : 0;
                UnselectSystem(context, 0);
            }
            UnselectPage(context, 0);
        }
        UnselectScorePart(context, 0);
    }
    RestoreCursor(context, 0, start);
    return figures;
}

void RunSystemReport(CEMFDoc& doc, ISystemReportHost& host, unsigned& appFlags)
{
    if ((appFlags & kAppShowSystemReport) == 0) {
        doc.SetModifiedFlag(true);
        host.PostCommand(kIdFileSaveAs);
        return;
    }
    bool dontShowAgain = false;
    const SystemReportButton button = host.ShowReport(CountSystemReport(doc), dontShowAgain);
    switch (button) {
    case SystemReportButton::OpenScore:
        doc.SetModifiedFlag(true);
        host.PostCommand(kIdFileSaveAs);
        break;
    case SystemReportButton::OpenImageEditor: {
        doc.SetModifiedFlag(true);
        std::vector<PageImageItem> items;
        doc.CollectPageImages(items);
        std::string previous;
        for (const PageImageItem& item : items) {
            if (item.m_strName != previous)
                host.OpenImage(item.m_strName);
            previous = item.m_strName;
        }
        break;
    }
    case SystemReportButton::OpenSuperSystem:
        doc.SetModifiedFlag(true);
        doc.m_bSystemManagerMode = 1;
        // Save As comes after the System Manager has closed: posted together,
        // the manager's own event loop would run Save As under it, before
        // its changes.
        host.RunCommand(kIdSystemManager);
        host.PostCommand(kIdFileSaveAs);
        break;
    case SystemReportButton::Cancel:
        break;
    }
    if (dontShowAgain)
        appFlags &= ~kAppShowSystemReport;
}
