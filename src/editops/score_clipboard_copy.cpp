/*
 * Turns the selection of a score into one byte block and hands it to a clipboard. Build writes the
 * text styles first, then the whole score part, or the marked systems, or, when neither gave any
 * bytes, the marked records of one system. The work cursor walks the tree for copying, while the
 * position cursor says where the selection is looked for. The tables must be built before the
 * first staff table is written, because building them fills the index maps that renumber it. Style
 * use is noted during the copy and patched into the head of the block at the end.
 */
#include "editops/score_clipboard_copy.h"

#include "editops/score_clipboard.h"
#include "editops/score_clipboard_format.h"
#include "editops/selection_marks.h"
#include "editops/stream_records.h"
#include "store/chord_cursor.h"
#include "store/line_symbol_group.h"
#include "store/pedal_group.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "store/text_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace
{

// Copies the object's memory as it lies, padding and byte order included, so T must be trivially
// copyable and hold nothing that needs its own address.
template <typename T> void appendBytes(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void appendBytes(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size)
{
    out.insert(out.end(), data, data + size);
}

// An old index to a new one; an index not used maps to 0.
template <std::size_t N> struct IndexMap {
    // First every index in use is marked, then new numbers are given in rising order. With 1 and 4
    // marked, to[1] becomes 0 and to[4] becomes 1.
    std::array<bool, N> used{};
    std::array<std::uint8_t, N> to{};

    void Use(int index)
    {
        if (index >= 0 && index < static_cast<int>(N))
            used[index] = true;
    }
    std::uint8_t operator()(int index) const
    {
        return index >= 0 && index < static_cast<int>(N) ? to[index] : 0;
    }
};

bool isLineGroupStart(int type)
{
    return type == OT_ALL8 || type == OT_PEDD || type == OT_SFZD || type == OT_RITT ||
           type == OT_ACCT || type == OT_CRES;
}

// These records go out together with the start of their group, so the selection walk passes over
// them even when they are marked; otherwise they would be written twice.
bool isLineGroupPart(int type)
{
    return type == OT_ALL8_PART || type == OT_PEDD_PART || type == OT_SFZD_PART ||
           type == OT_RITT_PART || type == OT_ACCT_PART || type == OT_CRES_PART;
}

// These records hold curve points with their own x values besides the box, so both have to be
// moved when a selection is shifted.
bool isCurve(int type)
{
    return type == OT_TIEB || type == OT_TIE_END || type == OT_SLUR || type == OT_SLUR_END;
}

std::int16_t shifted(std::int16_t x, int shift)
{
    return static_cast<std::int16_t>(x - shift);
}

// Serialises the line group that starts at `offset`; its start's record
// count becomes the number of records written, so that a group missing
// parts in a damaged stave still reads back whole.
void appendLineGroup(IScoreHost* host, int cursor, int offset, int type,
                     std::vector<std::uint8_t>& out, const std::uint8_t* start)
{
    std::unique_ptr<CSymbolGroup> group;
    if (type == OT_PEDD)
        group = std::make_unique<CPedalGroup>(CPedalGroup::CPedalGroupAt(host, cursor, offset));
    else
        group = CLineSymbolGroup::CLineSymbolGroupAt(TagOfRecord(start), host, cursor, offset);
    // The place is kept as an offset, not a pointer, because growing the vector may move its
    // storage.
    const std::size_t at = out.size();
    int count = 1;
    if (group != nullptr && group->GetCount() > 0) {
        // Called with null, Serialize only tells the size. The second call then fills the room
        // just made, so nothing may change the group between the two.
        out.resize(at + group->Serialize(nullptr));
        group->Serialize(out.data() + at);
        count = group->GetCount();
    } else {
        // When no group can be built from the start record, that record goes out alone and the
        // count stays 1.
        appendBytes(out, start, RecordSizeOf(start));
    }
    LineGroupStartView(out.data() + at).m_wRecords = static_cast<std::uint16_t>(count);
}

// Builds one block by appending to m_abBlock. The stave, system, page and score part copies return
// the bytes they added, and a 0 from one of them makes Build give the block up. An object serves
// one build, since nothing empties the block between builds.
class CBlockWriter
{
public:
    CBlockWriter(ScoreContext* context, IScoreHost* host) : m_pContext(context), m_pHost(host) {}

    // Steps 1 to 6 and the end mark; false when nothing was copied.
    bool Build();
    std::vector<std::uint8_t>& Block() { return m_abBlock; }

private:
    int WriteClipboardStyles();
    int CopyScorePartBlock();
    int CopyPageBlock();
    int CopySystemBlock(bool first);
    int CopyStaveBlock();
    int CopyStaffContent();
    int BuildScoreTablesImage();
    void RefreshClipboardStyles();
    void RemapStaffTable(SystemStaffTable& table) const;
    void markTextStyle(int index);
    void reserveForSystems(bool wholeScorePart);
    ScoreCursor& work() { return m_pContext->m_aCursors[kWorkCursor]; }

    ScoreContext* m_pContext;
    IScoreHost* m_pHost;
    std::vector<std::uint8_t> m_abBlock;
    std::size_t m_nStyleCount = 0;
    // The copy's own style table: the score's styles with their used bits.
    std::vector<std::uint32_t> m_aStyleFlags;
    // Old to new table indices, filled by BuildScoreTablesImage and then used for each staff table
    // that follows in the same block.
    IndexMap<kMaxStaffTypes> m_StaffTypeMap;
    IndexMap<kMaxInstrumentTemplates> m_TemplateMap;
    IndexMap<kMaxParts> m_PartMap;
};

int CBlockWriter::WriteClipboardStyles()
{
    const CTextStyleTable* styles = m_pHost->GetTextStyles();
    const std::vector<TextStyle> entries =
        styles != nullptr ? styles->Entries() : std::vector<TextStyle>{};
    // The count is stored in 16 bits, so styles beyond 65535 are left out and the flags list is
    // cut to the same length.
    m_nStyleCount = std::min<std::size_t>(entries.size(), 0xFFFF);
    appendBytes(m_abBlock, static_cast<std::uint16_t>(m_nStyleCount));
    for (std::size_t n = 0; n < m_nStyleCount; ++n)
        appendBytes(m_abBlock, entries[n]);
    m_aStyleFlags.clear();
    // The used bits start cleared here and are set again for styles that copied texts refer to.
    // The entries already in the block keep the score's flags until RefreshClipboardStyles
    // overwrites them.
    for (std::size_t n = 0; n < m_nStyleCount; ++n)
        m_aStyleFlags.push_back(entries[n].m_dwFlags & ~kTextStyleUsed);
    return static_cast<int>(m_abBlock.size());
}

void CBlockWriter::markTextStyle(int index)
{
    // A style index outside the table (a damaged stave) counts as no style.
    if (index >= 0 && index < static_cast<int>(m_aStyleFlags.size()))
        m_aStyleFlags[index] |= kTextStyleUsed;
}

void CBlockWriter::RefreshClipboardStyles()
{
    // The 2 skips the style count; the flags sit 128 bytes into an entry, so those of style 3
    // start at 2 + 3 * kClipboardStyleSize + 128. memcpy is used because that place need not be
    // aligned.
    for (std::size_t n = 0; n < m_nStyleCount; ++n)
        std::memcpy(m_abBlock.data() + 2 + n * kClipboardStyleSize + 128, &m_aStyleFlags[n], 4);
}

// Writes the staff types, instrument templates and parts that the marked systems use, packed
// without gaps, and leaves the renumbering in the three maps. It walks with the position cursor
// because the work cursor may stand on the system that CopySystemBlock reads right after this
// call.
int CBlockWriter::BuildScoreTablesImage()
{
    m_StaffTypeMap = {};
    m_TemplateMap = {};
    m_PartMap = {};
    CursorMark mark{};
    SaveCursor(m_pContext, kPositionCursor, mark);
    // This is a reference to the live cursor, so m_pSystem below follows each selection made in
    // the walk.
    const ScoreCursor& c0 = m_pContext->m_aCursors[kPositionCursor];
    if (c0.m_nLevel < SL_SCOREPART)
        return 0;
    const int pages = GetPageCount(m_pContext, kPositionCursor);
    for (int p = 0; p < pages; ++p) {
        if (SelectPage(m_pContext, kPositionCursor, p) == 0)
            break;
        const int systems = GetSystemCount(m_pContext, kPositionCursor);
        for (int s = 0; s < systems; ++s) {
            if (SelectSystem(m_pContext, kPositionCursor, s) == 0)
                break;
            const ScoreSystem& system = *c0.m_pSystem;
            // Systems without the mark add nothing, so a staff type used just there gets no place
            // in the tables.
            if ((system.m_abKept[0] & kNodeSelected) == 0)
                continue;
            const int count = std::clamp<int>(system.m_StaffTable.m_nCount, 0, kMaxStaves);
            for (int n = 0; n < count; ++n) {
                const StaffEntry& entry = system.m_StaffTable.m_aEntries[n];
                m_StaffTypeMap.Use(entry.m_bStaffType);
                for (std::uint8_t voiceTemplate : entry.m_abVoiceTemplates)
                    m_TemplateMap.Use(voiceTemplate);
                m_PartMap.Use(entry.m_bPart);
            }
        }
    }
    // The walk has moved the position cursor, so it is put back before the score part is read
    // through it and before other steps rely on it.
    RestoreCursor(m_pContext, kPositionCursor, mark);
    const ScorePart& part = *c0.m_pScorePart;

    auto tables = std::make_unique<ScoreTablesImage>();
    // Entries that stay unfilled, and any padding, go into the block as zeros.
    std::memset(tables.get(), 0, sizeof(ScoreTablesImage));
    const StaffTypeTable& types = m_pContext->m_StaffTypes;
    int kept = 0;
    for (int k = 0; k < std::clamp<int>(types.m_nCount, 0, kMaxStaffTypes); ++k)
        if (m_StaffTypeMap.used[k]) {
            tables->m_StaffTypes.m_aTypes[kept] = types.m_aTypes[k];
            // Packing keeps the old order. With staff types 0, 2 and 5 in use, they land at 0, 1
            // and 2, and a staff of type 5 is later rewritten to type 2.
            m_StaffTypeMap.to[k] = static_cast<std::uint8_t>(kept++);
        }
    tables->m_StaffTypes.m_nCount = static_cast<std::int16_t>(kept);

    const InstrumentTemplateTable& templates = m_pContext->m_Templates;
    // The header is taken over whole and its first word, the number of templates, is replaced once
    // the kept ones are counted.
    std::memcpy(tables->m_Templates.m_awHeader, templates.m_awHeader,
                sizeof templates.m_awHeader);
    kept = 0;
    for (int k = 0; k < std::min<int>(templates.m_awHeader[0], kMaxInstrumentTemplates); ++k)
        if (m_TemplateMap.used[k]) {
            tables->m_Templates.m_aEntries[kept] = templates.m_aEntries[k];
            m_TemplateMap.to[k] = static_cast<std::uint8_t>(kept++);
        }
    tables->m_Templates.m_awHeader[0] = static_cast<std::uint16_t>(kept);

    // Works on a copy, so the score's own master table keeps its indices. The entries are
    // renumbered first and packed afterwards.
    SystemStaffTable master = part.m_Master;
    const int masterCount = std::clamp<int>(master.m_nCount, 0, kMaxStaves);
    for (int n = 0; n < masterCount; ++n) {
        StaffEntry& entry = master.m_aEntries[n];
        entry.m_bStaffType = m_StaffTypeMap(entry.m_bStaffType);
        for (std::uint8_t& voiceTemplate : entry.m_abVoiceTemplates)
            voiceTemplate = m_TemplateMap(voiceTemplate);
    }
    tables->m_Master = master;
    // The table's other fields stay as copied; the entries are emptied and refilled from `master`
    // with the parts in use.
    std::memset(tables->m_Master.m_aEntries, 0, sizeof tables->m_Master.m_aEntries);
    kept = 0;
    for (int k = 0; k < masterCount; ++k)
        if (m_PartMap.used[k]) {
            tables->m_aParts[kept] = part.m_aParts[k];
            tables->m_Master.m_aEntries[kept] = master.m_aEntries[k];
            // The part byte must match the entry's new place. With parts 0, 2 and 3 in use, part 3
            // moves to entry 2 with part byte 2, and m_PartMap turns each staff of part 3 into
            // part 2.
            tables->m_Master.m_aEntries[kept].m_bPart = static_cast<std::uint8_t>(kept);
            m_PartMap.to[k] = static_cast<std::uint8_t>(kept++);
        }
    tables->m_Master.m_nCount = static_cast<std::int16_t>(kept);
    // The MIDI table is copied unchanged; unlike the tables above it is neither packed nor
    // renumbered.
    std::memcpy(tables->m_aMidi, part.m_aMidi, sizeof tables->m_aMidi);
    appendBytes(m_abBlock, *tables);
    return static_cast<int>(sizeof(ScoreTablesImage));
}

// Works on the image that goes into the block, not on the live system. An index missing from the
// maps becomes 0.
void CBlockWriter::RemapStaffTable(SystemStaffTable& table) const
{
    const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
    for (int n = 0; n < count; ++n) {
        StaffEntry& entry = table.m_aEntries[n];
        entry.m_bStaffType = m_StaffTypeMap(entry.m_bStaffType);
        for (std::uint8_t& voiceTemplate : entry.m_abVoiceTemplates)
            voiceTemplate = m_TemplateMap(voiceTemplate);
        entry.m_bPart = m_PartMap(entry.m_bPart);
    }
}

int CBlockWriter::CopyStaveBlock()
{
    std::uint8_t* stave = work().m_pStave;
    const StaveHeader& header = *StaveHeaderOf(stave);
    m_abBlock.push_back(SCK_STAVE);
    const std::size_t at = m_abBlock.size();
    appendBytes(m_abBlock, stave, header.m_nSize);
    // Taken after the append, which may have moved the storage. It stays valid through the loop
    // because nothing is added to the block there.
    std::uint8_t* image = m_abBlock.data() + at;
    StaveNodeByte(image) &= static_cast<std::uint8_t>(~kNodeSelected);
    // The used length is held to what the stave's size leaves after its header, so the walk stays
    // inside the copied bytes.
    const int used = std::min<int>(header.m_nUsed, header.m_nSize - kStaveHeaderSize);
    std::uint8_t* stream = StaveStreamOf(image);
    // The text table is read from the live stave while the records are read from the copy. The
    // indices agree because the copy is byte for byte.
    const CStaveTextTable texts(m_pHost, kWorkCursor);
    // A size below 8 ends the walk; a size of 0 would otherwise keep it on the same record
    // forever. A record that reaches past the used bytes ends it as well.
    for (int offset = 0; offset + 8 <= used && RecordSizeOf(stream + offset) >= 8;
         offset += RecordSizeOf(stream + offset)) {
        std::uint8_t* record = stream + offset;
        if (offset + RecordSizeOf(record) > used)
            break;
        if (HasTag(record, "barl") && RecordSizeOf(record) >= 22) {
            // The barline's MIDI event and measure number belong to this score.
            BarlineView(record).m_wMidiHandle = 0;
            BarlineView(record).m_nMeasure = 0;
        } else if (HasTag(record, "text") && RecordSizeOf(record) >= 18) {
            const std::int16_t index = TextView(record).m_nText;
            if (texts.GetEntry(index) != nullptr)
                markTextStyle(texts.GetStyle(index, false));
        }
    }
    // The 1 is the tag byte ahead of the stave.
    return static_cast<int>(header.m_nSize) + 1;
}

int CBlockWriter::CopySystemBlock(bool first)
{
    const std::size_t start = m_abBlock.size();
    m_abBlock.push_back(SCK_SYSTEM);
    // The first system of a block of loose systems carries the system count and the tables. The
    // count is still 0 here, since Build knows it only after its walk. Later systems have just the
    // tag and rely on the maps filled now.
    if (first) {
        appendBytes(m_abBlock, std::uint16_t{0});
        m_abBlock.push_back(SCK_SYSTEM);
        if (BuildScoreTablesImage() == 0)
            return 0;
    }
    ScoreSystemImage image = MakeScoreSystemImage(*work().m_pSystem);
    RemapStaffTable(image.m_StaffTable);
    appendBytes(m_abBlock, image);
    for (int n = 0; n < image.m_nStaveCount; ++n)
        if (SelectStave(m_pContext, kWorkCursor, n) == 0 || CopyStaveBlock() == 0)
            return 0;
    return static_cast<int>(m_abBlock.size() - start);
}

// Copies the systems of the page whether marked or not. It passes false because CopyScorePartBlock
// has already written the tables for the whole block.
int CBlockWriter::CopyPageBlock()
{
    const std::size_t start = m_abBlock.size();
    m_abBlock.push_back(SCK_PAGE);
    const ScorePageImage image = MakeScorePageImage(*work().m_pPage);
    appendBytes(m_abBlock, image);
    for (int n = 0; n < image.m_nSystemCount; ++n)
        if (SelectSystem(m_pContext, kWorkCursor, n) == 0 || CopySystemBlock(false) == 0)
            return 0;
    return static_cast<int>(m_abBlock.size() - start);
}

int CBlockWriter::CopyScorePartBlock()
{
    const std::size_t start = m_abBlock.size();
    m_abBlock.push_back(SCK_SCORE_PART);
    // The tables come before the pages, since each system below renumbers its staff table through
    // the maps filled here.
    if (BuildScoreTablesImage() == 0)
        return 0;
    const ScorePartImage image = MakeScorePartImage(*work().m_pScorePart);
    appendBytes(m_abBlock, image);
    for (int n = 0; n < image.m_nPageCount; ++n)
        if (SelectPage(m_pContext, kWorkCursor, n) == 0 || CopyPageBlock() == 0)
            return 0;
    return static_cast<int>(m_abBlock.size() - start);
}

// Works in two rounds: the first finds the staves with marked records and the common left edge,
// the second writes each stave from the first to the last of them. Without such a stave the second
// round does not run and the result is 0.
int CBlockWriter::CopyStaffContent()
{
    const int staves = GetStaveCount(m_pContext, kWorkCursor);
    if (staves <= 0)
        return 0;
    std::array<int, kMaxStaves> starts{};
    starts.fill(-1);
    int first = -1;
    int last = -1;
    // The shift starts at the system's right edge and sinks to the smallest left edge among the
    // staves' first marked records. With lefts 340 and 310 it becomes 310, so these records land
    // at 30 and 0 and the staves keep their alignment.
    int shift = work().m_pSystem->m_rcSystem.right;
    for (int n = 0; n < std::min(staves, kMaxStaves); ++n) {
        if (SelectStave(m_pContext, kWorkCursor, n) == 0)
            return 0;
        const std::uint8_t* stave = work().m_pStave;
        if ((StaveNodeByte(stave) & kNodeSelected) == 0)
            continue;
        const int start = FirstSelectedObject(stave);
        if (start <= 0)
            continue;
        starts[n] = start;
        first = first < 0 ? n : first;
        last = n;
        const std::uint8_t* record = StreamRecordAt(stave, start);
        // Records with a part tag are not read as a VovObject, so they have no say in the shift.
        if (!IsPartTag(reinterpret_cast<const char*>(record)))
            shift = std::min<int>(shift, reinterpret_cast<const VovObject*>(record)->m_rcBox.left);
    }
    const std::size_t begin = m_abBlock.size();
    for (int n = first; n >= 0 && n <= last; ++n) {
        if (SelectStave(m_pContext, kWorkCursor, n) == 0)
            return 0;
        // A stave between the outer ones without a start of its own has -1 here and is measured
        // from offset 0.
        const int start = std::max(starts[n], 0);
        // A trial run without output gives the length, so a stave that would write no records gets
        // no header either.
        const int length = SerializeStaveSelection(m_pHost, kWorkCursor, start, shift, nullptr,
                                                   nullptr);
        if (length <= 0)
            continue;
        std::uint8_t* stave = work().m_pStave;
        const StaveHeader& header = *StaveHeaderOf(stave);
        // The clef and key come from the first such records of the stave, marked or not. These
        // values stand when it has none.
        std::int32_t clef = 1;
        std::int32_t key = 0;
        bool clefFound = false;
        bool keyFound = false;
        ForEachStreamRecord(stave, 0, [&](int, const std::uint8_t* record) {
            if (!clefFound && HasTag(record, "clef")) {
                clef = ClefView(record).m_bClef;
                clefFound = true;
            } else if (!keyFound && HasTag(record, "kysg")) {
                const auto& signature = *reinterpret_cast<const KeySignatureRecord*>(record);
                // Kind 1 makes the count negative: 3 of kind 1 gives -3, 3 of another kind gives
                // 3.
                key = signature.m_bKind == 1 ? -signature.m_bCount : signature.m_bCount;
                keyFound = true;
            }
            return !(clefFound && keyFound);
        });
        m_abBlock.push_back(SCK_STAFF_CONTENT);
        appendBytes(m_abBlock,
                    static_cast<std::int16_t>(header.m_rcStaff.bottom - header.m_rcStaff.top));
        appendBytes(m_abBlock, clef);
        appendBytes(m_abBlock, key);
        // The real run uses the same start and shift as the trial and also notes the text styles
        // in use.
        SerializeStaveSelection(m_pHost, kWorkCursor, start, shift, &m_abBlock, &m_aStyleFlags);
        m_abBlock.insert(m_abBlock.end(), kStaffContentTail, 0);
    }
    return static_cast<int>(m_abBlock.size() - begin);
}

// Reserves the block's size for copying the systems of cursor 3's score
// part (all of them, or the marked ones): growing a block of megabytes step
// by step costs far more than the copy itself.
void CBlockWriter::reserveForSystems(bool wholeScorePart)
{
    // This is an estimate and no limit: the vector still grows if the copy turns out larger.
    std::size_t bytes = m_abBlock.size() + sizeof(ScoreTablesImage) + sizeof(ScorePartImage) + 8;
    const int pages = GetPageCount(m_pContext, kWorkCursor);
    for (int p = 0; p < pages && SelectPage(m_pContext, kWorkCursor, p) != 0; ++p) {
        bytes += sizeof(ScorePageImage) + 1;
        const int systems = GetSystemCount(m_pContext, kWorkCursor);
        for (int s = 0; s < systems && SelectSystem(m_pContext, kWorkCursor, s) != 0; ++s) {
            if (!wholeScorePart && (work().m_pSystem->m_abKept[0] & kNodeSelected) == 0)
                continue;
            bytes += sizeof(ScoreSystemImage) + 1;
            const int staves = GetStaveCount(m_pContext, kWorkCursor);
            for (int n = 0; n < staves && SelectStave(m_pContext, kWorkCursor, n) != 0; ++n)
                bytes += StaveHeaderOf(work().m_pStave)->m_nSize + 1u;
        }
    }
    // The walk leaves the cursor on the last page it reached; it is let go so that Build can walk
    // again from the score part.
    UnselectPage(m_pContext, kWorkCursor);
    m_abBlock.reserve(bytes);
}

bool CBlockWriter::Build()
{
    DescendCursorToStave(m_pContext, kPositionCursor);
    if (!SelectPathOfCursor(m_pContext, kWorkCursor, kPositionCursor))
        return false;
    // The styles must open the block, because RefreshClipboardStyles finds their flags by fixed
    // distances from its start.
    WriteClipboardStyles();
    // Marks where the content begins. A block still of this size later on means that nothing has
    // been copied.
    const std::size_t content = m_abBlock.size();
    int systems = 0;
    const bool wholeScorePart = (work().m_pScorePart->m_bFlags & kNodeSelected) != 0;
    reserveForSystems(wholeScorePart);
    if (wholeScorePart) {
        if (CopyScorePartBlock() == 0)
            return false;
    } else {
        const int pages = GetPageCount(m_pContext, kWorkCursor);
        for (int p = 0; p < pages; ++p) {
            if (SelectPage(m_pContext, kWorkCursor, p) == 0)
                break;
            // A page whose mark says it holds no selection is skipped without visiting its
            // systems.
            if ((work().m_pPage->m_abKept[0] & kHoldsSelection) == 0)
                continue;
            const int count = GetSystemCount(m_pContext, kWorkCursor);
            for (int s = 0; s < count; ++s) {
                if (SelectSystem(m_pContext, kWorkCursor, s) == 0)
                    break;
                if ((work().m_pSystem->m_abKept[0] & kNodeSelected) == 0)
                    continue;
                if (CopySystemBlock(systems == 0) == 0)
                    return false;
                ++systems;
            }
        }
    }
    // Neither a score part nor a marked system was copied, so single records are looked for, on
    // the position cursor's page alone. The walk above has moved the work cursor, hence its path
    // is taken anew.
    if (m_abBlock.size() == content) {
        if (!SelectPathOfCursor(m_pContext, kWorkCursor, kPositionCursor))
            return false;
        const int count = GetSystemCount(m_pContext, kWorkCursor);
        for (int s = 0; s < count; ++s) {
            if (SelectSystem(m_pContext, kWorkCursor, s) == 0)
                break;
            bool marked = false;
            for (int n = 0; n < GetStaveCount(m_pContext, kWorkCursor) && !marked; ++n)
                marked = SelectStave(m_pContext, kWorkCursor, n) != 0 &&
                         (work().m_pStave[0] & kNodeSelected) != 0;
            if (!marked)
                continue;
            // The search went down to a stave, so the system is selected again before its content
            // is copied. The loop then ends: one system's records are taken even if others hold
            // marks too.
            SelectSystem(m_pContext, kWorkCursor, s);
            CopyStaffContent();
            break;
        }
    }
    if (systems > 0) {
        // Fills the count left at 0 by the first system, right after its tag byte: three copied
        // systems store 3. Systems copied as part of a whole score part are not counted here.
        const auto count = static_cast<std::uint16_t>(systems);
        std::memcpy(m_abBlock.data() + content + 1, &count, 2);
    }
    if (m_abBlock.size() == content)
        return false;
    // Has to wait until the copying is done, since each copied text may still mark a style as
    // used.
    RefreshClipboardStyles();
    m_abBlock.push_back(SCK_END);
    return true;
}

} // namespace

// Writes the marked records from `start` on, moved left by `shift`. With a null `out` it
// serialises into a scratch vector, so the measured length follows the same path as the written
// one.
int SerializeStaveSelection(IScoreHost* host, int cursor, int start, int shift,
                            std::vector<std::uint8_t>* out, std::vector<std::uint32_t>* usedStyles)
{
    ScoreContext* context = host != nullptr ? host->GetContext() : nullptr;
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return 0;
    std::uint8_t* stave = c->m_pStave;
    const int staveIndex = c->m_anIndex[CD_STAVE];
    const int last = StaveHeaderOf(stave)->m_nLastObject;
    std::vector<std::uint8_t> measured;
    std::vector<std::uint8_t>& to = out != nullptr ? *out : measured;
    const std::size_t begin = to.size();
    const CStaveTextTable texts(host, cursor);
    // True from a marked stem on, while the records that belong to it follow. After a marked stem
    // its notes, beams and ties are written even if unmarked. An unmarked stem ends this, and its
    // note is then written only if marked itself.
    bool run = false;
    bool chordWritten = false;
    ForEachStreamRecord(stave, start, [&](int offset, const std::uint8_t* record) {
        // The stave's last object is left out, and so is what lies behind it.
        if (offset >= last)
            return false;
        const int type = GetObjectType(record);
        const bool marked = IsRecordMarked(record);
        bool write = false;
        if (type == OT_STEM) {
            write = marked;
            run = marked;
        } else if (run && (type == OT_BEAM || type == OT_BEAM_PART || type == OT_NOTE ||
                           type == OT_TIEB || type == OT_TIE_END)) {
            write = true;
        } else if (run && (type == OT_TUPL || type == OT_TUPL_PART)) {
            // Tuplet records keep the run going but need their own mark, unlike notes and beams.
            write = marked;
        } else {
            run = false;
            // An arpeggio goes along when the record just before it was a written OT_VRTE or
            // OT_GRCN; its own mark does not count.
            if (type == OT_ARPG)
                write = chordWritten;
            else
                write = marked && !isLineGroupPart(type);
        }
        chordWritten = write && (type == OT_VRTE || type == OT_GRCN);
        if (!write)
            return true;
        const std::size_t at = to.size();
        if (type == OT_VRTE) {
            CChordCursor chord(host, cursor, offset);
            to.resize(at + chord.Serialize(nullptr));
            chord.Serialize(to.data() + at);
        } else if (type == OT_TEXT) {
            CTextCursor text(host, cursor, offset);
            to.resize(at + text.Serialize(nullptr));
            text.Serialize(to.data() + at);
            const std::int16_t index = TextView(record).m_nText;
            const int style = texts.GetEntry(index) != nullptr ? texts.GetStyle(index, false) : -1;
            if (usedStyles != nullptr && style >= 0 &&
                style < static_cast<int>(usedStyles->size()))
                (*usedStyles)[style] |= kTextStyleUsed;
        } else if (isLineGroupStart(type)) {
            appendLineGroup(host, cursor, offset, type, to, record);
        } else {
            appendBytes(to, record, RecordSizeOf(record));
        }
        // Fetched after the growth above, as an earlier pointer could be stale. The changes from
        // here on touch the copy and leave the stave as it is.
        std::uint8_t* written = to.data() + at;
        // An arpeggio across staves gets a bit for the end this stave holds. Reaching from stave 1
        // to 3, it gets 0x40 on stave 1, 0x80 on stave 3 and neither on stave 2.
        if (type == OT_ARPG &&
            ArpeggioView(written).m_bFirstStave != ArpeggioView(written).m_bLastStave) {
            if (staveIndex == ArpeggioView(written).m_bFirstStave)
                ArpeggioView(written).m_bClipboard |= 0x40;
            else if (staveIndex == ArpeggioView(written).m_bLastStave)
                ArpeggioView(written).m_bClipboard |= 0x80;
        }
        if (isCurve(type))
            for (CurvePoint& point : CurveView(written).m_aPoints)
                point.x = shifted(point.x, shift);
        // The copy loses its selection mark, while the record in the stave stays selected.
        RecordHeaderOf(written).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
        if (!IsPartTag(reinterpret_cast<const char*>(written))) {
            SRect& box = RecordView<VovObject>(written).m_rcBox;
            box.left = shifted(box.left, shift);
            box.right = shifted(box.right, shift);
        }
        return true;
    });
    return static_cast<int>(to.size() - begin);
}

std::vector<std::uint8_t> BuildScoreClipboardBlock(ScoreContext* context)
{
    IScoreHost* host = FindScoreHostOfContext(context);
    if (context == nullptr || host == nullptr)
        return {};
    CBlockWriter writer(context, host);
    if (!writer.Build())
        return {};
    // Block() returns a reference, so without the move the whole block would be copied.
    return std::move(writer.Block());
}

int CopySelectionToClipboard(ScoreHeader* header, IScoreClipboard& clipboard)
{
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(GetActiveScoreContext(header));
    // The block is built and tested first, so an empty selection leaves the clipboard's present
    // content alone. A refusal also gives 0.
    if (block.empty() || !clipboard.SetScoreBlock(block.data(), block.size()))
        return 0;
    return static_cast<int>(block.size());
}
