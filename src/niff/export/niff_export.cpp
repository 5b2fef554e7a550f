/*
 * Drives the NIFF export of one score. The two public calls fix the variant, and exportAll then
 * hands WriteNiffFiles a callback that runs buildFile for a form. Each build starts from reset(),
 * so ids, clocks and open groups do not carry over from one file to the next. The check for split
 * parts comes before the setup section because it fills the part map the setup is given; the pages
 * follow last. The walks all use the score's kNiffWalkCursor, whose place is saved before the
 * export and put back after it.
 */
#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"

#include "niff/niff_export_files.h"
#include "niff/niff_form.h"
#include "platform/message_box.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// Puts the walk cursor back where the score's other users left it.
class CWalkCursorMark
{
public:
    explicit CWalkCursorMark(ScoreContext* context) : m_pContext(context)
    {
        SaveCursor(m_pContext, kNiffWalkCursor, m_Mark);
    }
    ~CWalkCursorMark() { RestoreCursor(m_pContext, kNiffWalkCursor, m_Mark); }
    CWalkCursorMark(const CWalkCursorMark&) = delete;
    CWalkCursorMark& operator=(const CWalkCursorMark&) = delete;

private:
    ScoreContext* m_pContext;
    CursorMark m_Mark{};
};

} // namespace

CNiffExport::CNiffExport(CScore& score) : m_Score(score) {}

CNiffExport::~CNiffExport() = default;

int CNiffExport::ExportParts(const std::string& path, bool longOffsets, bool splitParts,
                             bool fullStaffSet, bool lyricIds)
{
    m_Variant = NiffExportVariant{longOffsets, splitParts, fullStaffSet, lyricIds, false};
    return exportAll(path);
}

int CNiffExport::ExportFile(const std::string& path)
{
    // Starts from defaults, so options of an earlier ExportParts on the same object have no effect
    // here.
    m_Variant = NiffExportVariant{};
    m_Variant.bSingleFile = true;
    return exportAll(path);
}

int CNiffExport::exportAll(const std::string& path)
{
    m_pContext = m_Score.GetContext();
    const int scoreParts = GetScorePartCount(m_pContext);
    // A score without parts counts as done, and WriteNiffFiles is not called.
    if (scoreParts <= 0)
        return kNiffExportDone;
    // Must live until WriteNiffFiles returns, since the callback moves the cursor; the destructor
    // puts it back on failure too.
    const CWalkCursorMark mark(m_pContext);
    return WriteNiffFiles(path, scoreParts, m_Variant.bSingleFile,
                          [this](CNiffForm& form, int scorePart) { return buildFile(form, scorePart); });
}

// Clears what belongs to one file. The score, the context and the variant stay, as they hold for
// the whole export.
void CNiffExport::reset()
{
    m_PartMap = CNiffPartMap{};
    m_aEntryParts.clear();
    m_aClocks.fill(NiffStaffClock{});
    m_OutsideClock = NiffStaffClock{};
    // Points at the first clock again, so that no stave chosen in the previous file stays current.
    m_pClock = &m_aClocks[0];
    m_aKeyCodes.fill(0);
    m_nOutsideKeyCode = 0;
    m_nShift = 0;
    m_bTempoWritten = false;
    // newId counts up before it returns, so the first id of a file is 0 and -1 is free to mean "no
    // id".
    m_nLastId = -1;
    for (OpenIds* ids : {&m_BeamIds, &m_TieIds, &m_SlurIds, &m_TupletIds, &m_ArpeggioIds,
                         &m_HairpinIds, &m_OctaveIds, &m_TrillIds})
        ids->clear();
    m_Pedals.clear();
    m_abLyricJoined.fill(false);
    m_anLyricIds.fill(-1);
    m_nGlissandoId = -1;
    m_bGlissandoOpen = false;
    m_pForm = nullptr;
    m_pStrings = nullptr;
}

// Builds one file in the given form. A scorePart of 0 or more exports that part alone; a negative
// one puts every score part into the same form. False at any stage ends the build at once.
bool CNiffExport::buildFile(CNiffForm& form, int scorePart)
{
    reset();
    m_pForm = &form;
    if (m_Variant.bSplitParts && !checkStavesPerPart(scorePart))
        return false;
    NiffSetupVariant variant;
    // A single file takes "1.0" whatever the offsets; otherwise long offsets give "6b" and short
    // ones "6a".
    variant.strVersion = m_Variant.bSingleFile ? "1.0" : m_Variant.bLongOffsets ? "6b" : "6a";
    variant.bLongOffsets = m_Variant.bLongOffsets;
    variant.bSingleFile = m_Variant.bSingleFile;
    // The setup gets a pointer to the exporter's own map, already filled by the check above, or
    // null when parts are not split.
    variant.pSplitParts = m_Variant.bSplitParts ? &m_PartMap : nullptr;
    m_pStrings = BuildSetupSection(form, setupSource(), variant);
    if (m_pStrings == nullptr)
        return false;
    // The check above leaves a score part selected on the walk cursor; the page export starts
    // without one.
    UnselectScorePart(m_pContext, kNiffWalkCursor);
    if (scorePart >= 0)
        return exportScorePartPages(scorePart, false);
    const int count = GetScorePartCount(m_pContext);
    // The second argument is true only when several score parts share the file.
    for (int part = 0; part < count; ++part)
        if (!exportScorePartPages(part, count > 1))
            return false;
    return true;
}

// Gathers what the setup section needs into one value: units, instruments, the number of score
// parts, text styles and titles. Instruments keep the order of the template table, so their index
// here equals the template index. A score without templates gives an empty list.
NiffSetupSource CNiffExport::setupSource()
{
    NiffSetupSource source;
    const PageFormat& format = m_pContext->m_Format;
    source.nUnitWord = format.UnitWord();
    source.nResolution = format.Resolution();
    if (const InstrumentTemplateTable* templates = GetInstrumentTemplates(m_pContext)) {
        const int count = std::min(templates->Count(), kMaxInstrumentTemplates);
        for (int i = 0; i < count; ++i) {
            const InstrumentTemplate& entry = templates->m_aEntries[i];
            // The size goes along with each name because the fields are fixed arrays.
            source.instruments.push_back({NiffScoreText(entry.m_szName, sizeof entry.m_szName),
                                          NiffScoreText(entry.m_szAbbrev, sizeof entry.m_szAbbrev),
                                          entry.m_nTransposition, entry.m_nProgram});
        }
    }
    source.nScoreParts = GetScorePartCount(m_pContext);
    for (const TextStyle& style : m_Score.m_TextStyles.Entries()) {
        const FontDescription& font = style.m_Font;
        source.styles.push_back({NiffScoreText(font.m_szFaceName, sizeof font.m_szFaceName),
                                 font.m_nHeight, font.m_nWeight, font.m_bItalic != 0,
                                 font.m_bUnderline != 0});
    }
    source.strTitle = NiffScoreText(m_pContext->m_szTitle, sizeof m_pContext->m_szTitle);
    // The composer is filled from the score's subtitle field.
    source.strComposer = NiffScoreText(m_pContext->m_szSubtitle, sizeof m_pContext->m_szSubtitle);
    return source;
}

int CNiffExport::newId()
{
    m_nLastId = static_cast<std::int16_t>(m_nLastId + 1);
    return m_nLastId;
}

// Returns -1 for a group that is not open, which cannot be mistaken for the first id, 0.
int CNiffExport::findId(const OpenIds& ids, std::uint16_t group)
{
    const auto found = ids.find(group);
    return found != ids.end() ? found->second : -1;
}

// Prefers the template that the selected score part assigns to this master stave. With m_nTemplate
// 3 the answer is 3; with -1, no selected score part or a master index out of range, the template
// of the entry's first voice is used.
int CNiffExport::partNumberOfStave(int master, const StaffEntry& entry) const
{
    const ScoreCursor* cursor = GetScoreCursor(m_pContext, kNiffWalkCursor);
    if (cursor != nullptr && cursor->m_pScorePart != nullptr && master >= 0 && master < kMaxParts) {
        const int templateIndex = cursor->m_pScorePart->m_aParts[master].m_nTemplate;
        if (templateIndex >= 0)
            return templateIndex;
    }
    return entry.m_abVoiceTemplates[0];
}

// Walks each system of the score part, counting staves per part into m_PartMap and noting the part
// of each master stave. It returns false only when the score part cannot be selected; split parts
// bring up a message but do not stop the export.
bool CNiffExport::checkStavesPerPart(int scorePart)
{
    // A negative number, meaning all score parts, is checked on the first one.
    const int index = std::max(scorePart, 0);
    if (SelectScorePart(m_pContext, kNiffWalkCursor, index) == 0)
        return false;
    const SystemStaffTable* master = m_Score.GetMasterStaffTable(kNiffWalkCursor);
    m_nMasterCount = master != nullptr ? std::min<int>(master->m_nCount, kMaxStaves) : 0;
    // -1 marks a master stave that no system has shown yet.
    m_aEntryParts.assign(std::size_t(m_nMasterCount), -1);
    const int pages = GetPageCount(m_pContext, kNiffWalkCursor);
    for (int page = 0; page < pages; ++page) {
        // The page must be selected before its systems are counted, and the system before its
        // staff table is read, as each lookup goes by the cursor's place.
        SelectPage(m_pContext, kNiffWalkCursor, page);
        const int systems = GetSystemCount(m_pContext, kNiffWalkCursor);
        for (int system = 0; system < systems; ++system) {
            SelectSystem(m_pContext, kNiffWalkCursor, system);
            const SystemStaffTable* table = GetLevelStaffTable(m_pContext, kNiffWalkCursor);
            const int staves = GetStaveCount(m_pContext, kNiffWalkCursor);
            m_PartMap.StartSystem();
            // Bounded by both the stave count and the table's own count; a system without a table
            // adds an empty round to the map.
            for (int k = 0; table != nullptr && k < staves && k < table->m_nCount; ++k) {
                const StaffEntry& entry = table->m_aEntries[k];
                const int part = partNumberOfStave(entry.m_bPart, entry);
                // A later system overwrites the part noted by an earlier one. A stave beyond the
                // master count is not noted but is still counted below.
                if (entry.m_bPart < m_nMasterCount)
                    m_aEntryParts[entry.m_bPart] = part;
                m_PartMap.CountStaff(part);
            }
            m_PartMap.EndSystem();
        }
    }
    if (m_PartMap.HasSplitParts()) {
        platform::Message message;
        message.textId = IDS_NIFF_SPLIT_PARTS;
        message.buttons = platform::MsgButtons::Ok;
        platform::ShowMessage(message);
    }
    return true;
}
