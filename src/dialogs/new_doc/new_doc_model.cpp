/*
 * Holds the rules behind the new-score settings: which system types are offered, what numbers each
 * brings, and whether the result fits on the page. The constructor combines the caller's record
 * with the numbers stored in g_VovDocBlock, and applyType then loads the built-in staff table for
 * the type and paper. Choosing a type or taking a page setup can run applyType again. Accept
 * checks everything, completes the record and, outside part mode, writes the choices back to the
 * same block for the next score.
 */
#include "dialogs/new_doc/new_doc_model.h"

#include "geometry/paper_units.h"
#include "platform/vov_document_block.h"
#include "vovdoc/default_tables.h"

#include <algorithm>

namespace
{

// Each entry: "+" when the type describes one part, the staff count in two
// digits, the label.
constexpr std::array<const char*, kNewDocSystemTypes> kTypeEntries{
    "+01Solo / Part", "+02Piano",       "-03Vocal, Piano",   "-03Solo, Piano",
    "-02SA, TB",      "-04SA, TB, Piano", "-04S, A, T, B",   "-06S, A, T, B, Piano",
    "+02Duet",        "+03Organ",        "-04Quartet",        "-05Quintet",
    "-11Small Orchestra", "-16Orchestra", "-01Custom",        "-16Piano (Voices)",
};
// A part chooses among this many of the first types.
constexpr int kPartModeCandidates = 2;

// Indexed by field: staves, systems, staff spacing, system spacing, line spacing, both ends
// included.
constexpr std::array<FieldRange, kNewDocFields> kRanges{{
    {1, kMaxStaves},
    {1, 32},
    {30, 300},
    {50, 500},
    {30, 300},
}};

// The stored settings in "VOVDocument".
constexpr std::size_t kStoredType = 9;
constexpr std::size_t kStoredStaves = 10;
constexpr std::size_t kStoredSystems = 11;
// These three are two-byte words, hence the steps of 2; the staff and system counts before them
// take one byte each.
constexpr std::array<std::size_t, 3> kStoredSpacings{12, 14, 16};
constexpr std::size_t kStoredPaper = 18;
constexpr std::size_t kStoredOrientation = 19;
constexpr std::size_t kStoredPageWord3 = 20;
constexpr std::size_t kStoredPageWord5 = 21;
constexpr std::size_t kStoredResolution = 22;
constexpr std::size_t kStoredWidth = 24;
constexpr std::size_t kStoredHeight = 26;
// Top, bottom, left and right margins, words from byte 28.
constexpr std::size_t kStoredMargins = 28;

// Page words.
constexpr int kWordPaper = 1;
constexpr int kWordOrientation = 2;
constexpr int kWord3 = 3;
constexpr int kWordResolution = 4;
constexpr int kWord5 = 5;
constexpr int kWordWidth = 6;
constexpr int kWordHeight = 7;
// The four margin words must stay consecutive and in this order, because store() copies them in a
// loop starting from kWordTop.
constexpr int kWordTop = 8;
constexpr int kWordBottom = 9;
constexpr int kWordLeft = 10;
constexpr int kWordRight = 11;
// The margins every type's template gives.
constexpr std::uint16_t kTemplateSide = 150;
constexpr std::uint16_t kTemplateTop = 400;
constexpr std::uint16_t kTemplateBottom = 0;

// Any paper outside Letter to Legal becomes Letter, so the built-in tables and paper sizes are
// asked for a paper in that span.
int paperOf(const PageFormat& format)
{
    const int paper = format.m_awWords[kWordPaper];
    return paper >= kPaperLetter && paper <= kPaperLegal ? paper : kPaperLetter;
}

// The built-in tables exist for the first two types; the others take the
// first's.
int templateType(int index)
{
    return index == kEditableSystemType ? kEditableSystemType : 0;
}

} // namespace

const std::array<SystemType, kNewDocSystemTypes>& SystemTypes()
{
    // The entries are parsed once, on the first call, and the same array is returned from then on.
    static const std::array<SystemType, kNewDocSystemTypes> types = [] {
        std::array<SystemType, kNewDocSystemTypes> parsed;
        for (std::size_t n = 0; n < kTypeEntries.size(); ++n) {
            const std::string entry = kTypeEntries[n];
            // "-11Small Orchestra" gives false, 11 and "Small Orchestra". The count must keep two
            // digits, since the label is taken from the fourth character.
            parsed[n] = {entry[0] == '+', std::stoi(entry.substr(1, 2)), entry.substr(3)};
        }
        return parsed;
    }();
    return types;
}

FieldRange RangeOf(int field)
{
    // An index outside the fields is clamped, so -1 gives the range for staves and no read goes
    // past the table.
    return kRanges[static_cast<std::size_t>(std::clamp(field, 0, kNewDocFields - 1))];
}

CNewDocModel::CNewDocModel(const NewScoreSettings& record, bool partMode)
    : m_Record(record), m_bPartMode(partMode)
{
    // The page from the stored settings: a Custom paper reads as Letter,
    // and the paper gives the size.
    PageFormat& format = m_Record.m_Format;
    const int paper = paperOf(format);
    format.m_awWords[kWordPaper] = static_cast<std::uint16_t>(paper);
    const int resolution = format.m_awWords[kWordResolution];
    // The size is computed after the paper is corrected and in the format's own resolution, so
    // that width and height agree with both.
    format.SetSize(GetPaperWidth(paper, resolution), GetPaperHeight(paper, resolution));
    // These stored numbers last only for a type with editable fields; for the others applyType
    // below replaces them.
    m_anFields = {g_VovDocBlock.Byte(kStoredStaves), g_VovDocBlock.Byte(kStoredSystems),
                  g_VovDocBlock.Word(kStoredSpacings[0]), g_VovDocBlock.Word(kStoredSpacings[1]),
                  g_VovDocBlock.Word(kStoredSpacings[2])};
    if (partMode) {
        for (int n = 0; n < kPartModeCandidates; ++n) {
            // The row is a position in m_anOffered, so a type skipped here would make rows and
            // type numbers differ.
            if (SystemTypes()[static_cast<std::size_t>(n)].m_bOnePart)
                m_anOffered.push_back(n);
        }
        m_nTypeRow = 0;
    } else {
        for (int n = 0; n < kNewDocSystemTypes; ++n)
            m_anOffered.push_back(n);
        const int stored = g_VovDocBlock.Byte(kStoredType);
        // A stored type beyond the table falls back to the first.
        m_nTypeRow = stored < kNewDocSystemTypes ? stored : 0;
    }
    loadMargins();
    // Must come after the offered list and the row are set, because the type is found from them.
    applyType();
}

void CNewDocModel::loadMargins()
{
    PageFormat& format = m_Record.m_Format;
    format.m_awWords[kWordTop] = kTemplateTop;
    format.m_awWords[kWordBottom] = kTemplateBottom;
    format.m_awWords[kWordLeft] = kTemplateSide;
    format.m_awWords[kWordRight] = kTemplateSide;
}

void CNewDocModel::applyType()
{
    const int paper = paperOf(m_Record.m_Format);
    const int type = templateType(SystemTypeIndex());
    // The record receives the type whose tables are used, while store() keeps the type actually
    // chosen.
    m_Record.m_nSystemType = type;
    LoadDefaultStaffTable(m_Record.m_StaffTable, type, paper);
    // A type with editable fields keeps the stored or typed numbers; only its staff table is
    // reloaded.
    if (FieldsEditable())
        return;
    StaffTypeTable types{};
    LoadDefaultStaffTypes(types, type, paper);
    const SystemStaffTable& table = m_Record.m_StaffTable;
    // At least 1, so that an empty table reads entry 0 below and not entry -1.
    const int count = std::max<int>(table.m_nCount, 1);
    SetField(kFieldStavesPerSystem, table.m_nCount);
    SetField(kFieldSystems, table.m_nDefined);
    SetField(kFieldStaffSpacing, table.m_aEntries[0].m_nGapBelow);
    // The gap under the last staff is the distance to the next system. With a single staff, both
    // spacings come from entry 0.
    SetField(kFieldSystemSpacing, table.m_aEntries[count - 1].m_nGapBelow);
    SetField(kFieldLineSpacing, types.m_aTypes[0].m_nSize);
}

void CNewDocModel::ChooseTypeRow(int row)
{
    // Covers the -1 a combo box reports when nothing is selected; the present type then stays.
    if (row < 0 || row >= static_cast<int>(m_anOffered.size()))
        return;
    m_nTypeRow = row;
    applyType();
    // For a new score, a change of type also discards margins taken from Page Setup; a part keeps
    // them.
    if (!m_bPartMode)
        loadMargins();
}

void CNewDocModel::TakePageSetup(const PageFormat& format, int indentChoice)
{
    m_Record.m_Format = format;
    // A choice n indents the first system by n - 1 half inches; the record
    // keeps the inches plus one (0: no indent of its own).
    constexpr double kIndentStep = 0.5;
    // Choice 3 gives (3 - 1) * 0.5 + 1 = 2, an indent of one inch. Choice 0 leaves the record's
    // earlier value.
    if (indentChoice > 0)
        m_Record.m_dFirstSystemIndent = (indentChoice - 1) * kIndentStep + 1;
    // The built-in staff table depends on the paper, so types with fixed fields must load it
    // again.
    if (!FieldsEditable())
        applyType();
}

// Expects the fields to have passed the range check in Accept, since the staff count decides how
// many entries are written.
void CNewDocModel::buildStaffTable()
{
    SystemStaffTable& table = m_Record.m_StaffTable;
    const int staves = Field(kFieldStavesPerSystem);
    // Taken by value, because the loop overwrites entry 0 and the later entries must start from
    // its original content.
    const StaffEntry pattern = table.m_nCount > 0 ? table.m_aEntries[0] : StaffEntry{};
    table.m_nCount = static_cast<std::int16_t>(staves);
    table.m_nDefined = static_cast<std::int16_t>(Field(kFieldSystems));
    for (int k = 0; k < staves; ++k) {
        StaffEntry& entry = table.m_aEntries[k];
        entry = pattern;
        entry.m_bPart = static_cast<std::uint8_t>(k);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(k);
        entry.m_bStaffType = 0;
        for (std::uint8_t& voice : entry.m_abVoiceTemplates)
            voice = static_cast<std::uint8_t>(k);
        // With three staves, staff spacing 80 and system spacing 120, the gaps become 80, 80 and
        // 120.
        entry.m_nGapBelow = static_cast<std::int16_t>(
            k == staves - 1 ? Field(kFieldSystemSpacing) : Field(kFieldStaffSpacing));
    }
}

// Adds up gap and staff size for one system, multiplies by the number of systems and adds the top
// margin. For editable types the staff table must be built first, as the gaps are read from it.
bool CNewDocModel::pageFits() const
{
    const SystemStaffTable& table = m_Record.m_StaffTable;
    StaffTypeTable types{};
    LoadDefaultStaffTypes(types, m_Record.m_nSystemType, paperOf(m_Record.m_Format));
    long long system = 0;
    for (int k = 0; k < table.m_nCount; ++k) {
        const StaffEntry& entry = table.m_aEntries[k];
        const int size = FieldsEditable() ? Field(kFieldLineSpacing)
                                          : types.m_aTypes[entry.m_bStaffType].m_nSize;
        system += entry.m_nGapBelow + size;
    }
    const PageFormat& format = m_Record.m_Format;
    const long long total = format.m_awWords[kWordTop] + Field(kFieldSystems) * system;
    const int last = table.m_nCount > 0 ? table.m_aEntries[table.m_nCount - 1].m_nGapBelow : 0;
    // The gap below the last system needs no room. With top margin 400 and two systems of one
    // staff, gap 100 and size 60, the total is 400 + 2 * 160 = 720, and 720 - 100 + 1 = 621 must
    // be less than the height minus the bottom margin.
    return total - last + 1 < format.Height() - format.m_awWords[kWordBottom];
}

void CNewDocModel::store() const
{
    g_VovDocBlock.SetByte(kStoredType, static_cast<std::uint8_t>(SystemTypeIndex()));
    g_VovDocBlock.SetByte(kStoredStaves, static_cast<std::uint8_t>(Field(kFieldStavesPerSystem)));
    g_VovDocBlock.SetByte(kStoredSystems, static_cast<std::uint8_t>(Field(kFieldSystems)));
    // Relies on the three spacing fields being numbered consecutively, in the order in which the
    // constructor reads them.
    for (std::size_t n = 0; n < kStoredSpacings.size(); ++n)
        g_VovDocBlock.SetWord(kStoredSpacings[n],
                              static_cast<std::uint16_t>(Field(kFieldStaffSpacing + static_cast<int>(n))));
    const auto& w = m_Record.m_Format.m_awWords;
    g_VovDocBlock.SetByte(kStoredPaper, static_cast<std::uint8_t>(w[kWordPaper]));
    g_VovDocBlock.SetByte(kStoredOrientation, static_cast<std::uint8_t>(w[kWordOrientation]));
    g_VovDocBlock.SetByte(kStoredPageWord3, static_cast<std::uint8_t>(w[kWord3]));
    g_VovDocBlock.SetByte(kStoredPageWord5, static_cast<std::uint8_t>(w[kWord5]));
    g_VovDocBlock.SetWord(kStoredResolution, w[kWordResolution]);
    g_VovDocBlock.SetWord(kStoredWidth, w[kWordWidth]);
    g_VovDocBlock.SetWord(kStoredHeight, w[kWordHeight]);
    // For n = 2 the left margin, word 10, goes to byte 28 + 4 = 32.
    for (int n = 0; n < 4; ++n)
        g_VovDocBlock.SetWord(kStoredMargins + 2 * static_cast<std::size_t>(n), w[kWordTop + n]);
}

std::optional<NewDocRefusal> CNewDocModel::Accept()
{
    for (int field = 0; field < kNewDocFields; ++field) {
        const FieldRange range = RangeOf(field);
        if (Field(field) < range.m_nMin || Field(field) > range.m_nMax)
            return NewDocRefusal{field, range};
    }
    // The table is built after the range check, which bounds its size, and before pageFits, which
    // measures it.
    if (FieldsEditable())
        buildStaffTable();
    // On this refusal the staff table may already be rebuilt, but the counts below and the stored
    // settings are untouched.
    if (!pageFits())
        return NewDocRefusal{};
    m_Record.m_nStavesPerSystem = Field(kFieldStavesPerSystem);
    m_Record.m_nSystems = Field(kFieldSystems);
    m_Record.m_nLineSpacing = Field(kFieldLineSpacing);
    // A part's settings must not become the defaults for the next new score.
    if (!m_bPartMode)
        store();
    return std::nullopt;
}
