// The import's driver: the file loaded and checked, its parts, titles and
// fonts, the two passes over its pages, and the new score settled.

#include "niff/import/niff_import.h"

#include "editops/stave_signatures.h"
#include "layout/barline_relayout.h"
#include "niff/import/niff_import_host.h"
#include "niff/niff_bytes.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/string_table.h"
#include "platform/vov_document_block.h"
#include "recognition/driver/arpeggio_links.h"
#include "store/midi_channels.h"
#include "store/midi_link.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// "Not supported number of pages/systems/staves/staff lines."
constexpr int IDS_NIFF_LIMITS = 57368;
// "MIDI creation, please wait..."
constexpr int IDS_MIDI_CREATION = 256;
// "Importing NIFF file, please wait..."
constexpr int IDS_NIFF_IMPORTING = 63054;
// "The NIFF file "%1" was imported without some of what it holds:%2"
constexpr int IDS_NIFF_LEFT_OUT = 63055;
// "\n%1 texts and lyric syllables: texts and lyrics are not imported from
// NIFF files."
constexpr int IDS_NIFF_TEXTS_LEFT_OUT = 63056;
// "\n%1 notes and rests that could not be placed on their staff."
constexpr int IDS_NIFF_EVENTS_LEFT_OUT = 63057;
// The progress bar's range: the import's staves are counted twice (the
// frame, then the content) and shown as a share of it.
constexpr int kProgressRange = 1000;
// The longest names a part gives its template, and the titles (characters).
constexpr std::size_t kPartName = 25;
constexpr std::size_t kPartAbbreviation = 11;
constexpr std::size_t kTitle = 47;
constexpr std::size_t kStyleName = 63;
constexpr std::size_t kFaceName = 31;
// A NIFF font size is in twentieths of a point, negative for a character
// height: the style's height is size x -0.05.
constexpr double kFontSizeToHeight = -0.05;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::uint8_t kDefaultCharSet = 1;
// The score part's option that holds the signatures where they are
// inserted: the file placed every symbol, and aligning the signatures
// would move the staves already converted under the ones still to come.
constexpr std::uint8_t kImportingScorePart = kOptionNoAlignAfterInsert;
// RelayoutBarlines over every score part.
constexpr int kEveryScorePart = 16;
// Score part selection level for UnselectToLevel: below the score part.
constexpr int kScorePartLevel = 32;

void enableMidiSync(bool on)
{
    if (IMidiLink* link = GetMidiLink())
        link->EnableMidiSync(on);
}

void copyText(char* target, std::size_t room, const std::string& text)
{
    const std::size_t length = std::min(text.size(), room - 1);
    std::memcpy(target, text.data(), length);
    std::memset(target + length, 0, room - length);
}

} // namespace

CNiffImport::CNiffImport(CEMFDoc& doc, INiffImportHost* host) : m_Doc(doc), m_File(host) {}

std::string CNiffImport::text(std::int64_t offset, std::size_t longest) const
{
    return m_File.GetString(offset).substr(0, longest);
}

bool CNiffImport::Import(const std::string& path, NiffFileInfo* info)
{
    m_pScore = m_Doc.GetScore();
    m_strPath = path;
    m_Report = NiffImportReport{};
    m_bCancelled = false;
    m_bNoGraphics = false;
    // A file refused says so before any progress shows: its message is the
    // only window the user then has to answer.
    if (m_pScore == nullptr || !m_File.Load(path) || !CheckLimits())
        return false;
    bool converted = false;
    {
        // The conversion runs under one display with Cancel: a file of
        // thousands of staves takes seconds. A Cancel fails the import
        // without a word, and the caller drops the half-made score.
        const CProgressScope display(IDS_NIFF_IMPORTING, true);
        ProgressSetRange(0, kProgressRange);
        converted = convertScore();
    }
    // What the import has to say comes once the display is gone.
    if (m_bNoGraphics)
        m_File.ReportError(kNiffNoGraphics, m_strPath);
    if (!converted)
        return false;
    reportLeftOut();
    if (info != nullptr)
        m_File.FormatInfo(*info);
    return true;
}

bool CNiffImport::convertScore()
{
    m_nProgressTotal = 0;
    for (int page = 0; page < m_File.GetPageCount(); ++page)
        for (int system = 0; system < m_File.GetSystemCount(page); ++system)
            m_nProgressTotal += 2 * std::int64_t(m_File.GetStaffCount(page, system));
    m_nProgressDone = 0;
    ImportParts();
    enableMidiSync(false);
    CScore& score = *m_pScore;
    if (!score.InsertScorePart(0, "", "")) {
        enableMidiSync(true);
        return false;
    }
    ScoreContext* context = score.GetContext();
    ScorePart* part = context->m_aCursors[0].m_pScorePart;
    const bool hasTitle = context->m_szTitle[0] != 0;
    const bool hasSubtitle = context->m_szSubtitle[0] != 0;
    part->m_bHeaderVisibility = std::uint8_t((hasTitle ? 1 : 0) | (hasSubtitle ? 2 : 0));
    part->m_bFlags |= kImportingScorePart;
    ImportFonts();
    const std::uint32_t options = g_VovDocBlock.OptionWord2();
    g_VovDocBlock.SetOptionWord2(options | kDocOpt2OverlapNotes);
    bool converted = ConvertPages();
    enableMidiSync(true);
    if (converted) {
        ScoreHeader* header = score.GetHeader();
        DropOldestUndo(header);
        DropOldestUndo(header);
        InitUndoBaseline(header);
        AssignMidiChannels(score.GetContext());
        if (IMidiLink* link = GetMidiLink()) {
            link->RebuildMidi(score.GetContext(), 0, IDS_MIDI_CREATION);
            link->RemapPorts(header, score.GetContext());
            link->SetMidiModifiedFlag(header, score.GetContext(), false);
        }
        // A Cancel while the MIDI image was made leaves it unfinished.
        converted = ProgressSetPos(kProgressRange) != 0;
    }
    score.SelectScorePart(0, 0);
    if (ScorePart* imported = score.GetContext()->m_aCursors[0].m_pScorePart)
        imported->m_bFlags &= std::uint8_t(~kImportingScorePart);
    g_VovDocBlock.SetOptionWord2((g_VovDocBlock.OptionWord2() & 0xFFFF0000u) | (options & 0xFFFFu));
    return converted;
}

bool CNiffImport::StepProgress()
{
    ++m_nProgressDone;
    const int position =
        int(m_nProgressTotal > 0 ? m_nProgressDone * kProgressRange / m_nProgressTotal : 0);
    // The display is stepped (and the user interface let run) only when
    // the bar moves: a thousand times an import at most.
    if (position != ProgressGetPos() && ProgressSetPos(std::min(position, kProgressRange)) == 0)
        m_bCancelled = true;
    return !m_bCancelled;
}

void CNiffImport::reportLeftOut() const
{
    std::string lines;
    if (m_Report.nTexts > 0)
        lines += platform::FormatString(IDS_NIFF_TEXTS_LEFT_OUT, {std::to_string(m_Report.nTexts)});
    if (m_Report.nEventsLeftOut > 0)
        lines += platform::FormatString(IDS_NIFF_EVENTS_LEFT_OUT,
                                        {std::to_string(m_Report.nEventsLeftOut)});
    if (lines.empty())
        return;
    platform::Message message;
    message.textId = IDS_NIFF_LEFT_OUT;
    message.args = {m_strPath, lines};
    message.icon = platform::MsgIcon::Information;
    platform::ShowMessage(message);
}

bool CNiffImport::CheckLimits()
{
    bool fits = m_File.GetPageCount() >= 1 && m_File.GetPageCount() <= kMostPages;
    for (int page = 0; fits && page < m_File.GetPageCount(); ++page) {
        const int systems = m_File.GetSystemCount(page);
        fits = systems >= 1 && systems <= kMostSystems;
        for (int system = 0; fits && system < systems; ++system) {
            const int staves = m_File.GetStaffCount(page, system);
            fits = staves >= 1 && staves <= kMostStaves;
            for (int staff = 0; fits && staff < staves; ++staff)
                fits = m_File.GetStaffLineCount(page, system, staff) == kStaffLines;
        }
    }
    if (!fits) {
        platform::Message message;
        message.textId = IDS_NIFF_LIMITS;
        message.icon = platform::MsgIcon::Information;
        platform::ShowMessage(message);
    }
    return fits;
}

void CNiffImport::ImportParts()
{
    ScoreContext* context = m_pScore->GetContext();
    InstrumentTemplateTable& templates = context->m_Templates;
    const CNiffImage& image = m_File.Image();
    const std::uint64_t width = m_File.LongStringOffsets() ? 4 : 2;
    for (const NiffChunk& part : m_File.Parts()) {
        const int index = AddInstrumentTemplate(templates);
        if (index < 0)
            continue;
        InstrumentTemplate& entry = templates.m_aEntries[index];
        copyText(entry.m_szName, sizeof entry.m_szName,
                 text(m_File.StringOffsetAt(part, 2), kPartName));
        copyText(entry.m_szAbbrev, sizeof entry.m_szAbbrev,
                 text(m_File.StringOffsetAt(part, 2 + width), kPartAbbreviation));
        entry.m_nTransposition = static_cast<std::int8_t>(image.DataByte(part, 2 + 2 * width + 3));
        const NiffTag program = m_File.FindTag(part, niff_tag::kPartProgram);
        if (!program.IsNone())
            entry.m_nProgram = image.TagShort(program, 0);
    }
    for (NiffChunk item = image.NextChild(m_File.InfoList(), {}); !item.IsNone();
         item = image.NextChild(m_File.InfoList(), item)) {
        const std::string value = image.Text(CNiffImage::DataAt(item), item.nEnd).substr(0, kTitle);
        if (image.Id(item) == NiffFourCC("INAM"))
            copyText(context->m_szTitle, sizeof context->m_szTitle, value);
        else if (image.Id(item) == NiffFourCC("IART"))
            copyText(context->m_szSubtitle, sizeof context->m_szSubtitle, value);
    }
    context->m_Format.m_awWords[0] = 1;
}

void CNiffImport::ImportFonts()
{
    const CNiffImage& image = m_File.Image();
    const std::uint64_t width = m_File.LongStringOffsets() ? 4 : 2;
    CTextStyleTable& styles = m_pScore->m_TextStyles;
    m_aFontMap.assign(m_File.Fonts().size(), 0);
    for (std::size_t f = 0; f < m_File.Fonts().size(); ++f) {
        const NiffChunk font = m_File.Fonts()[f];
        const std::string name = m_File.GetString(m_File.StringOffsetAt(font, 0));
        const std::int32_t height = std::int32_t(image.DataShort(font, width) * kFontSizeToHeight);
        const std::uint8_t style = image.DataByte(font, width + 6);
        const bool bold = (style & 1) != 0;
        const std::uint8_t italic = (style & 2) != 0 ? 1 : 0;
        const std::uint8_t underline = (style & 4) != 0 ? 1 : 0;
        const std::string face = name.substr(0, kFaceName);
        int found = -1;
        for (int s = 0; s < styles.GetCount() && found < 0; ++s) {
            const FontDescription& d = styles.GetAt(s)->m_Font;
            if (d.m_nHeight == height && (d.m_nWeight == kBoldWeight) == bold &&
                d.m_bItalic == italic && d.m_bUnderline == underline && face == d.m_szFaceName)
                found = s;
        }
        if (found < 0) {
            TextStyle added{};
            copyText(added.m_szName, sizeof added.m_szName, name.substr(0, kStyleName));
            copyText(added.m_Font.m_szFaceName, sizeof added.m_Font.m_szFaceName, face);
            added.m_Font.m_nHeight = height;
            added.m_Font.m_bCharSet = kDefaultCharSet;
            added.m_Font.m_nWeight = bold ? kBoldWeight : 0;
            added.m_Font.m_bItalic = italic;
            added.m_Font.m_bUnderline = underline;
            std::vector<TextStyle> entries = styles.Entries();
            entries.push_back(added);
            styles.SetEntries(std::move(entries));
            found = styles.GetCount() - 1;
        }
        m_aFontMap[f] = found;
    }
}

bool CNiffImport::ConvertPages()
{
    CScore& score = *m_pScore;
    const int cursor = m_File.OpenCursor();
    if (cursor < 0)
        return false;
    // Structure: every page, system and stave with its frame; the
    // controllers are brought up to date once, after the last stave.
    {
        const CScoreCore::CStructureBatch batch(score);
        for (int page = m_File.SelectPage(cursor, 0); page >= 0 && !m_bCancelled;
             page = m_File.SelectPage(cursor, -2)) {
            const NiffRatio ratio = StartPage(cursor);
            for (int system = m_File.SelectSystem(cursor, 0); system >= 0 && !m_bCancelled;
                 system = m_File.SelectSystem(cursor, -2)) {
                StartSystem(cursor, ratio);
                for (int staff = m_File.SelectStaff(cursor, 0); staff >= 0 && StepProgress();
                     staff = m_File.SelectStaff(cursor, -2))
                    AddStave(cursor, ratio);
            }
            FinishPage();
        }
    }
    if (m_bCancelled) {
        m_File.CloseCursor(cursor);
        return false;
    }
    ImportStaffGroups();
    score.UnselectToLevel(0, kScorePartLevel);
    // Content: the score's pages and the file's in step.
    bool converted = true;
    for (int page = 0; converted && page < m_File.GetPageCount(); ++page) {
        score.SelectPage(0, page);
        m_File.SelectPage(cursor, page);
        for (int system = 0; converted && system < m_File.GetSystemCount(page); ++system) {
            score.SelectSystem(0, system);
            m_File.SelectSystem(cursor, system);
            converted = ConvertSystem(cursor);
            LinkArpeggios(score);
        }
    }
    if (converted) {
        RelayoutBarlines(score, kEveryScorePart);
        CreateTies();
    }
    m_File.CloseCursor(cursor);
    return converted;
}

std::int64_t CNiffImport::systemReach(int cursor)
{
    const CNiffImage& image = m_File.Image();
    const int walk = m_File.CloneCursor(cursor);
    if (walk < 0)
        return 0;
    std::int64_t reach = 0;
    for (int staff = m_File.SelectStaff(walk, 0); staff >= 0;
         staff = m_File.SelectStaff(walk, -2)) {
        NiffSlicePosition position;
        for (NiffChunk c = m_File.NextStaffChunk(walk, 0); !c.IsNone();
             c = m_File.NextStaffChunk(walk, 1)) {
            if (image.Id(c) != NiffFourCC("tmsl"))
                continue;
            MoveToSlice(c, position);
            reach = std::max(reach, position.nX);
        }
    }
    m_File.CloseCursor(walk);
    return reach;
}

NiffRect CNiffImport::MappedStaff(const NiffRect& staff) const
{
    if (m_nSystemReach < std::int64_t(staff.right) - staff.left)
        return staff;
    // Room after the last time-slice for what stands there: a head, a rest
    // or a barline, none wider than the staff is high.
    const std::int64_t room = std::max<std::int64_t>(std::int64_t(staff.bottom) - staff.top, 1);
    NiffRect mapped = staff;
    mapped.right =
        std::int32_t(std::min<std::int64_t>(staff.left + m_nSystemReach + room, INT32_MAX));
    return mapped;
}

bool CNiffImport::ConvertSystem(int cursor)
{
    CScore& score = *m_pScore;
    const int page = score.GetPageIndex(0);
    const int system = score.GetSystemIndex(0);
    m_nSystemReach = systemReach(cursor);
    if (!ConvertBarlines(cursor)) {
        m_bNoGraphics = true;
        return false;
    }
    score.SelectPage(0, page);
    score.SelectSystem(0, system);
    const int staves = score.GetStaveCount(0);
    for (int stave = 0; stave < staves; ++stave) {
        if (!StepProgress())
            return false;
        score.SelectStave(0, stave);
        m_File.SelectStaff(cursor, stave);
        ConvertStaff(cursor);
    }
    score.SelectSystem(0, system);
    return true;
}

void CNiffImport::ConvertStaff(int cursor)
{
    CScore& score = *m_pScore;
    score.GetStaveRect(0, m_Stave);
    m_NiffStaff = MappedStaff(m_File.GetStaffRect(cursor));
    ConvertSignatures(cursor);
    if (ConvertStaffEvents(cursor, 0))
        ConvertStaffEvents(cursor, 1);
    // The stave's MIDI is not refreshed here: the import ends by building
    // the whole MIDI image, and each refresh rebuilt the song's bar map over
    // every measure of the score, which made the import's time grow with
    // the square of its staves. Nothing converted after this reads the MIDI.
    ConvertStaffSymbols(cursor);
    CreateSlurs();
    CreateTrills();
}

int ImportNiffFile(CEMFDoc& doc, const std::string& path, INiffImportHost* host)
{
    CNiffImport importer(doc, host);
    return importer.Import(path) ? 1 : 0;
}
