#include "vovdoc/commands/score_sources.h"

#include "editops/selection_marks.h"
#include "editops/system_barlines.h"
#include "layout/barline_relayout.h"
#include "platform/message_box.h"
#include "store/arpeggios.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "platform/vov_document_block.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/staff_types.h"
#include "vovdoc/stave_respacing.h"

#include <filesystem>

namespace
{

// "No visible staves in systems."
constexpr int IDS_NO_VISIBLE_STAVES = 46;
// The scope of the barline merge and placement: cursor 0's score part.
constexpr int kScorePartLevel = 32;

// The system selected in cursor 0 takes `room` as its label room: its left
// edge and its staves' move by the change, and each stave's content after
// its opening signs is stretched by the opposite amount so that it still
// ends where it did (and its first chord keeps clear of the signs).
void applyNameRoom(ScoreContext* context, int room)
{
    SystemStaffTable* table = GetLevelStaffTable(context, 0);
    SRect* system = GetSystemRect(context, 0);
    if (table == nullptr || system == nullptr)
        return;
    const int stored = table->m_nLeftIndent;
    const int change = room - stored;
    system->left = static_cast<std::int16_t>(system->left + change);
    table->m_nLeftIndent = static_cast<std::int16_t>(room);
    if (change == 0)
        return;
    UnselectStave(context, 0);
    for (int stave = 0; SelectStave(context, 0, stave); ++stave) {
        if (SRect* rect = GetStaveRect(context, 0))
            rect->left = static_cast<std::int16_t>(rect->left + change);
        StaveRespacing().StretchAfterStaveStart(context, -change);
        UnselectStave(context, 0);
    }
}

bool selectSystem(ScoreContext* context, int page, int system)
{
    ResetCursor(context, 0);
    return SelectScorePart(context, 0, 0) != 0 && SelectPage(context, 0, page) != 0 &&
           SelectSystem(context, 0, system) != 0;
}

} // namespace

void MakePartNameRoom(CScore& score, const std::function<int(CScore& score, int cursor)>& overhang)
{
    ScoreContext* context = score.GetContext();
    CursorMark start{};
    SaveCursor(context, 0, start);
    auto roomHere = [&] { return overhang ? overhang(score, 0) : MeasureNameOverhang(score, 0); };
    if (selectSystem(context, 0, 0)) {
        applyNameRoom(context, roomHere());
        // The later systems show abbreviations: their room is measured on
        // the first of them, wherever it stands.
        const bool secondOnFirstPage = selectSystem(context, 0, 1);
        if (secondOnFirstPage || selectSystem(context, 1, 0)) {
            const int later = roomHere();
            const int pages = GetPageCount(context, 0);
            for (int page = 0; page < pages; ++page) {
                for (int system = page == 0 ? 1 : 0; selectSystem(context, page, system); ++system)
                    applyNameRoom(context, later);
            }
        }
    }
    RestoreCursor(context, 0, start);
}

int CreateFromMidi(CEMFDoc& doc, const MidiConversion& conversion)
{
    doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
    std::string path;
    std::string title;
    const bool named = conversion.m_fnNames && conversion.m_fnNames(path, title);
    if (!doc.CreateScore() || !conversion.m_fnConvert || conversion.m_fnConvert(doc) == 0) {
        doc.DeleteContents();
        return 0;
    }
    CScore& score = *doc.GetScore();
    RebuildScoreMidi(score.GetContext(), 0);
    MakePartNameRoom(score, conversion.m_fnNameOverhang);
    InitUndoBaseline(doc.GetHeader());
    if (named) {
        // The MIDI file stays the MIDI document's: the score only proposes
        // its name for the first save.
        doc.m_strProposedName = path;
        doc.m_strTitle = title;
        if (IMidiLink* link = GetMidiLink())
            link->RenameScore(doc.GetHeader(), score.GetContext(), path, title);
    }
    SettleNewScoreMidi(doc.GetHeader(), doc.GetScore()->GetContext());
    g_VovDocBlock.CountConversion();
    doc.SetModifiedFlag(true);
    return 1;
}

int CreateFromNiff(CEMFDoc& doc, const NiffImporter& importer, const std::string& path)
{
    if (!doc.CreateScore())
        return 0;
    const int result = importer ? importer(doc, path) : 0;
    if (result == 0) {
        doc.DeleteContents();
        return 0;
    }
    doc.m_strTitle = std::filesystem::path(path).stem().string();
    doc.SetModifiedFlag(true);
    return result;
}

namespace
{

int buildFromVisibleStaves(CEMFDoc& doc, CEMFDoc* source, const VisibleStavesBuilder& builder)
{
    if (source == nullptr || source->GetScore() == nullptr || !doc.CreateScore())
        return 0;
    CScore& score = *doc.GetScore();
    *score.GetTextStyles() = *source->GetScore()->GetTextStyles();
    const int result = builder ? builder(*source, doc) : -1;
    if (result != 1) {
        if (result == 0) {
            platform::Message message;
            message.textId = IDS_NO_VISIBLE_STAVES;
            platform::ShowMessage(message);
        }
        doc.DeleteContents();
        return 0;
    }
    ScoreContext* context = score.GetContext();
    SetSelectionFlags(context, kScorePartLevel, false);
    ApplyInstalledStaffGroups(score, 0);
    SetAllStaffSizes(context);
    MergeBarlinesInTransaction(context);
    // The builder's and the layout's steps are not the user's to undo.
    DropOldestUndo(doc.GetHeader());
    DropOldestUndo(doc.GetHeader());
    InitUndoBaseline(doc.GetHeader());
    RelinkAllArpeggios(&score, 0);
    RebuildScoreMidi(score.GetContext(), 0);
    SettleNewScoreMidi(doc.GetHeader(), doc.GetScore()->GetContext());
    return 1;
}

} // namespace

int CreateFromVisibleStaves(CEMFDoc& doc, CEMFDoc* source, const VisibleStavesBuilder& builder)
{
    const int result = buildFromVisibleStaves(doc, source, builder);
    // The request is consumed whatever became of the new score.
    if (source != nullptr)
        source->m_pNewScoreRequest.reset();
    return result;
}

void MergeBarlinesInTransaction(ScoreContext* context)
{
    CEMFDoc* doc = FindDocOfScoreContext(context);
    if (doc == nullptr || doc->GetScore() == nullptr)
        return;
    {
        CScoreCore working(doc->GetHeader(), nullptr);
        if (doc->BeginScoreTransaction(working) != 0)
            doc->EndScoreTransaction(working, false, nullptr);
    }
    CScore& score = *doc->GetScore();
    {
        const CMidiSyncPause syncOff;
        MergeCloseBarlinesIn(score.GetContext(), kScorePartLevel, false);
        RelayoutBarlines(score, kScorePartLevel);
    }
    RebuildScoreMidi(score.GetContext(), 0);
}
