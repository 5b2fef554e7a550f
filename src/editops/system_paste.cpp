/*
 * Pastes the systems of a clipboard block into a working score, before or after cursor 0's system.
 * The block's staff types, templates and parts are merged into the working copy first, which
 * yields index maps from the block's numbering to the working copy's. Each system is then
 * inserted, its staff table renumbered through those maps, and its staves appended one by one as
 * raw stave blocks that are adjusted in place. Every step works through cursor 0, which the
 * insertions leave on the new system or stave, so the order of calls matters.
 */
#include "editops/system_paste.h"

#include "editops/score_clipboard_format.h"
#include "editops/selection_marks.h"
#include "editops/stream_records.h"
#include "platform/vov_document_block.h"
#include "store/chord_cursor.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_block.h"
#include "store/stave_cursors.h"
#include "store/text_cursor.h"
#include "store/tree_insert.h"
#include "vovdoc/staff_tables.h"
#include "vovdoc/staff_types.h"
#include "vovdoc/template_merge.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kSystemCursor = 0;
// Used as a position for both InsertSystem and InsertStave.
constexpr int kAfterSystem = 0x7FFF;
constexpr int kBeforeSystem = -1;

// The renumbering of the block's staff types, templates and parts.
struct TableMaps {
    int staffTypes[kMaxStaffTypes];
    int templates[kMaxInstrumentTemplates];
    int parts[kMaxParts];

    // An index outside the map and an entry of -1 both give 0, so a renumbered table never holds a
    // negative index: with map[3] = -1, index 3 becomes 0, while map[3] = 7 gives 7.
    static int at(const int* map, int size, int index)
    {
        return index >= 0 && index < size ? std::max(map[index], 0) : 0;
    }
    void Remap(SystemStaffTable& table) const
    {
        // The count comes from the block, so it is clamped before it bounds the walk over the
        // entries.
        const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
        for (int n = 0; n < count; ++n) {
            StaffEntry& entry = table.m_aEntries[n];
            entry.m_bStaffType = static_cast<std::uint8_t>(at(staffTypes, kMaxStaffTypes, entry.m_bStaffType));
            for (std::uint8_t& voice : entry.m_abVoiceTemplates)
                voice = static_cast<std::uint8_t>(at(templates, kMaxInstrumentTemplates, voice));
            entry.m_bPart = static_cast<std::uint8_t>(at(parts, kMaxParts, entry.m_bPart));
        }
    }
};

// The tables image of the block in tables of their own alignment (the image
// is packed).
struct ClipboardTables {
    StaffTypeTable m_StaffTypes;
    InstrumentTemplateTable m_Templates;
    SystemStaffTable m_Master;
    PartEntry m_aParts[kMaxParts];
    VoiceMidi m_aMidi[kMaxParts][kVoicesPerPart];

    explicit ClipboardTables(const std::uint8_t* image)
    {
        std::memcpy(&m_StaffTypes, image + offsetof(ScoreTablesImage, m_StaffTypes), sizeof m_StaffTypes);
        std::memcpy(&m_Templates, image + offsetof(ScoreTablesImage, m_Templates), sizeof m_Templates);
        std::memcpy(&m_Master, image + offsetof(ScoreTablesImage, m_Master), sizeof m_Master);
        std::memcpy(m_aParts, image + offsetof(ScoreTablesImage, m_aParts), sizeof m_aParts);
        std::memcpy(m_aMidi, image + offsetof(ScoreTablesImage, m_aMidi), sizeof m_aMidi);
    }
};

// Compares names and abbreviations position by position, so the same parts in another order count
// as different. The bounded compare also copes with a name that fills its field without a
// terminator.
bool sameParts(const ClipboardTables& tables, const ScorePart& part)
{
    if (tables.m_Master.m_nCount != part.m_Master.m_nCount)
        return false;
    const int count = std::clamp<int>(part.m_Master.m_nCount, 0, kMaxParts);
    for (int n = 0; n < count; ++n)
        if (std::strncmp(tables.m_aParts[n].m_szName, part.m_aParts[n].m_szName,
                         sizeof part.m_aParts[n].m_szName) != 0 ||
            std::strncmp(tables.m_aParts[n].m_szAbbrev, part.m_aParts[n].m_szAbbrev,
                         sizeof part.m_aParts[n].m_szAbbrev) != 0)
            return false;
    return true;
}

// The clipboard's tables merged into the working copy's; false when the
// masters differ.
bool mergeClipboardTables(ScoreContext* working, ClipboardTables& tables, TableMaps& maps)
{
    const ScorePart* part = working->m_aCursors[kSystemCursor].m_pScorePart;
    if (part == nullptr)
        return false;
    // Tested before the first merge, so a refusal leaves the working copy's tables as they were.
    // With a single score part, differing masters are accepted.
    if (GetScorePartCount(working) > 1 && !sameParts(tables, *part))
        return false;
    std::fill(std::begin(maps.staffTypes), std::end(maps.staffTypes), -1);
    std::fill(std::begin(maps.templates), std::end(maps.templates), -1);
    std::fill(std::begin(maps.parts), std::end(maps.parts), -1);
    MergeStaffTypes(*GetScoreContextHeader(working), tables.m_StaffTypes, maps.staffTypes, nullptr);
    MergeInstrumentTemplates(*GetInstrumentTemplates(working), tables.m_Templates, maps.templates,
                             nullptr);
    // The image's master in the working copy's numbering of types and
    // templates (its parts as they are) before its parts are matched.
    for (int n = 0; n < kMaxParts; ++n)
        maps.parts[n] = n;
    // Needs the staff type and template maps already filled; the identity part map leaves each
    // part number below kMaxParts unchanged. MatchPartTemplates then gets maps.parts, which
    // PasteSystems later applies to every pasted system.
    maps.Remap(tables.m_Master);
    MatchPartTemplates(working, ConstPartTableRef{&tables.m_Master, tables.m_aParts, tables.m_aMidi},
                       maps.parts);
    return true;
}

// A stave block of the clipboard made the new last stave of cursor 0's system.
bool pasteStaveBlock(ScoreContext* working, const std::uint8_t* image, std::size_t size,
                     const ClipboardStyles& styles, bool first)
{
    StaveHeader header;
    std::memcpy(&header, image, sizeof header);
    if (InsertStave(working, first ? 0 : kAfterSystem, header.m_rcStaff) == 0)
        return false;
    ScoreCursor& cursor = working->m_aCursors[kSystemCursor];
    // The new stave must have the block's full size before the copy below overwrites it, header
    // included.
    if (!ResizeSelectedStave(cursor.m_ahBlock[CD_STAVE], static_cast<int>(size)))
        return false;
    std::memcpy(cursor.m_pStave, image, size);
    StaveNodeByte(cursor.m_pStave) &= static_cast<std::uint8_t>(~kNodeSelected);
    MarkStaveObjects(cursor.m_pStave, false);
    // Without a host the chord and text cursors can't be built, so the stave stays pasted with its
    // lyrics and text attributes as they were in the block.
    IScoreHost* host = FindScoreHostOfContext(working);
    if (host == nullptr)
        return true;
    const bool lyrics = (g_VovDocBlock.OptionWord1() & kDocOpt1PasteLyrics) != 0;
    std::vector<int> chords;
    std::vector<int> texts;
    // The walk only collects offsets; the records are edited after it ends, so the stream doesn't
    // change underneath it.
    ForEachStreamRecord(cursor.m_pStave, 0, [&](int at, const std::uint8_t* record) {
        if (HasTag(record, "vrte"))
            chords.push_back(at);
        else if (HasTag(record, "text"))
            texts.push_back(at);
        return true;
    });
    if (!lyrics)
        for (const int at : chords) {
            CChordCursor chord(host, kSystemCursor, at);
            if (chord.GetLyric() != nullptr)
                chord.SetLyric(nullptr);
        }
    // Text attributes still carry the clipboard's style numbering and are translated through the
    // style map.
    for (const int at : texts) {
        CTextCursor text(host, kSystemCursor, at);
        text.SetTextAttr(styles.Map(text.GetTextAttr(false)));
    }
    return true;
}

} // namespace

int PasteSystems(ScoreHeader* header, ScoreContext* working, const std::uint8_t* block,
                 const ScoreClipboardLayout& layout, const ClipboardStyles& styles,
                 SPoint anchor)
{
    if (GetCursorLevel(working, kSystemCursor) < SL_SYSTEM || layout.m_aSystems.empty())
        return kSystemsRefused;
    // A private copy, because the merge renumbers the master in place and the block is const.
    auto tables = std::make_unique<ClipboardTables>(block + layout.m_nTablesOffset);
    TableMaps maps{};
    if (!mergeClipboardTables(working, *tables, maps))
        return kMastersDiffer;
    const SRect current = working->m_aCursors[kSystemCursor].m_pSystem->m_rcSystem;
    // The anchor is compared with the system's middle: for top 100 and bottom 300, y = 199 pastes
    // before it and y = 200 after it.
    int where = anchor.y < (current.top + current.bottom) / 2 ? kBeforeSystem : kAfterSystem;
    for (const ClipboardSystem& system : layout.m_aSystems) {
        ScoreSystemImage image;
        std::memcpy(&image, block + system.m_nImageOffset, sizeof image);
        // The previous pass left the cursor on its last pasted stave, so the stave is unselected
        // before the next system goes in.
        UnselectStave(working, kSystemCursor);
        // Only the first system uses the side chosen by the anchor; the later ones go after the
        // one just pasted, which keeps the clipboard's order. A refusal from here on doesn't take
        // back the merged tables or the systems already inserted.
        if (InsertSystem(header, working, where, image.m_rcSystem) == 0)
            return kSystemsRefused;
        where = kAfterSystem;
        ScoreSystem& node = *working->m_aCursors[kSystemCursor].m_pSystem;
        // The selection bits described the source score's state and are dropped; the other bits
        // are kept.
        node.m_abKept[0] = static_cast<std::uint8_t>(image.m_abKept[0] & ~(kNodeSelected | kHoldsSelection));
        node.m_abKept[1] = image.m_abKept[1];
        node.m_StaffTable = image.m_StaffTable;
        maps.Remap(node.m_StaffTable);
        node.m_rcSystem = image.m_rcSystem;
        bool first = true;
        for (const ClipboardStave& stave : system.m_aStaves) {
            if (!pasteStaveBlock(working, block + stave.m_nOffset, stave.m_nSize, styles, first))
                return kSystemsRefused;
            first = false;
        }
    }
    UnselectStave(working, kSystemCursor);
    return kSystemsPasted;
}
