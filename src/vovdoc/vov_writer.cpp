// The score file writer: the whole score in the current form, collected in
// memory so that a cancelled or failed save leaves the file on disk as it was.

#include "platform/memory_block.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_format.h"
#include "vovdoc/vov_io.h"
#include "vovdoc/vov_records.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{

// Serialises a whole score into a CVovFile by walking the work cursor down from the score through
// its score parts, pages, systems and staves to the records inside a stave block. WriteVovFile
// builds one CVovWriter, whose Write puts out the file-wide tables and score settings first and
// then goes down level by level. The four node writers select their node, write its fields and
// then its children, and unselect it, so the cursor is back where the caller left it. Counts go
// out ahead of the items they count. A cancelled save travels as a Cancelled exception from the
// stave loop up to WriteVovFile.
struct Cancelled {
};

class CVovWriter
{
public:
    // Score and file are held by reference and the drum list by plain pointer, so they must
    // outlive the writer; WriteVovFile uses it as a temporary for a single Write.
    CVovWriter(CScore& score, CVovFile& file, const CDrumPatternList* drums, bool progress)
        : m_score(score), m_file(file), m_pDrums(drums), m_bProgress(progress)
    {
    }

    bool Write();

private:
    void writePageFormat(const PageFormat& format);
    void writeStaffTable(const SystemStaffTable& table);
    void writeScorePart(int index);
    void writePage(int index);
    void writeSystem(int index);
    void writeStave(int index);
    void writeObject(const std::uint8_t* record);

    CScore& m_score;
    CVovFile& m_file;
    // May be null; Write then stores a pattern count of zero and no patterns.
    const CDrumPatternList* m_pDrums;
    // Whether this write owns the progress display's bar and steps.
    bool m_bProgress;
    // Set at the start of Write; the node writers pass it to their select and unselect calls, so
    // they cannot run before it.
    ScoreContext* m_pContext = nullptr;
};

// The number of staves of the score, and in `bytes` the size of their blocks,
// which bounds what the file needs for them.
int countStaves(ScoreContext* context, std::size_t& bytes)
{
    int staves = 0;
    bytes = 0;
    // This is the same cursor the writer walks with. Selects and unselects are paired here so that
    // it stands at the score again when Write goes on.
    ResetCursor(context, kWorkCursor);
    for (int p = 0; p < GetScorePartCount(context); ++p) {
        SelectScorePart(context, kWorkCursor, p);
        for (int g = 0; g < GetPageCount(context, kWorkCursor); ++g) {
            SelectPage(context, kWorkCursor, g);
            for (int s = 0; s < GetSystemCount(context, kWorkCursor); ++s) {
                SelectSystem(context, kWorkCursor, s);
                const int count = GetStaveCount(context, kWorkCursor);
                for (int t = 0; t < count; ++t) {
                    SelectStave(context, kWorkCursor, t);
                    // The size comes from the header of the stave the cursor stands on, so it has
                    // to be read between the select and the unselect.
                    bytes += StaveHeaderOf(GetScoreCursor(context, kWorkCursor)->m_pStave)->m_nSize;
                    UnselectStave(context, kWorkCursor);
                }
                staves += count;
                UnselectSystem(context, kWorkCursor);
            }
            UnselectPage(context, kWorkCursor);
        }
        UnselectScorePart(context, kWorkCursor);
    }
    return staves;
}

bool CVovWriter::Write()
{
    m_pContext = m_score.GetContext();
    // The walk can only start at score level. Without a context, or with a cursor that does not
    // get there, nothing has been written yet and WriteVovFile reports CannotWrite.
    if (m_pContext == nullptr || ResetCursor(m_pContext, kWorkCursor) == 0 ||
        GetCursorLevel(m_pContext, kWorkCursor) != SL_SCORE)
        return false;
    std::size_t staveBytes = 0;
    const int staves = countStaves(m_pContext, staveBytes);
    // The sum covers the stave blocks alone; the added 65536 bytes are for the tables, names and
    // formats around them. Two blocks of 1024 and 3000 bytes give 69560.
    m_file.Reserve(staveBytes + 65536);
    if (m_bProgress) {
        // The range is the number of staves because writeSystem steps the bar once before each
        // stave.
        ProgressSetRange(0, staves);
        ProgressSetStep(1);
    }

    // Four bytes with the trailing space and without the literal's closing zero; the version word
    // follows directly.
    m_file.WriteRaw("VOV ", 4);
    m_file.WriteWord(kVovWriteVersion);

    const auto& styles = m_score.m_TextStyles.Entries();
    m_file.WriteWord(static_cast<std::uint16_t>(styles.size()));
    // Styles go out as they lie in memory, so the layout of TextStyle is also the file's layout: a
    // member added, moved or resized changes the format.
    for (const TextStyle& style : styles)
        m_file.WriteRaw(&style, sizeof style);

    const StaffTypeTable& types = m_pContext->m_StaffTypes;
    // The clamped value is both the count written and the limit of the loop, so the two agree and
    // the loop stays inside the array. A negative count is stored as 0.
    const int typeCount = std::clamp<int>(types.m_nCount, 0, kMaxStaffTypes);
    m_file.WriteWord(static_cast<std::uint16_t>(typeCount));
    for (int i = 0; i < typeCount; ++i) {
        m_file.WriteWord(static_cast<std::uint16_t>(types.m_aTypes[i].m_nLineCount));
        m_file.WriteWord(static_cast<std::uint16_t>(types.m_aTypes[i].m_nSize));
    }

    const InstrumentTemplateTable& templates = m_pContext->m_Templates;
    // Header word 0 is the number of entries, capped at the size of the table; word 1 is stored
    // unchanged.
    const int templateCount = std::min<int>(templates.m_awHeader[0], kMaxInstrumentTemplates);
    m_file.WriteWord(static_cast<std::uint16_t>(templateCount));
    m_file.WriteWord(templates.m_awHeader[1]);
    for (int i = 0; i < templateCount; ++i) {
        const InstrumentTemplate& t = templates.m_aEntries[i];
        // Index and flag share a word: the low 15 bits hold the index, the top bit the flag. Index
        // 5 is stored as 0x8005 with m_bTemplate set and as 0x0005 without.
        m_file.WriteWord(
            static_cast<std::uint16_t>((t.m_nIndex & 0x7FFF) | (t.m_bTemplate != 0 ? 0x8000 : 0)));
        WriteStringField(m_file, t.m_szName, sizeof t.m_szName);
        WriteStringField(m_file, t.m_szAbbrev, sizeof t.m_szAbbrev);
        m_file.WriteWord(static_cast<std::uint16_t>(t.m_nProgram));
        m_file.WriteWord(static_cast<std::uint16_t>(t.m_nTransposition));
        m_file.WriteDWord(t.m_dwColour);
    }

    // Only named patterns are stored, and the count says how many.
    const int named = m_pDrums != nullptr ? m_pDrums->CountNamed() : 0;
    m_file.WriteWord(static_cast<std::uint16_t>(named));
    if (m_pDrums != nullptr) {
        // Silent patterns are passed over, so what IsSilent skips must match what CountNamed
        // leaves out; otherwise the count written above would not fit the entries that follow it.
        for (const CDrumData& pattern : m_pDrums->Entries()) {
            if (pattern.IsSilent())
                continue;
            m_file.WriteDWord(static_cast<std::uint32_t>(pattern.m_nBegin));
            m_file.WriteDWord(static_cast<std::uint32_t>(pattern.m_nEnd));
            // The length has to fit a 16-bit word. It is cut before both writes, so the word and
            // the bytes agree: a name of 70000 bytes is stored as its first 65535.
            const auto length = std::min<std::size_t>(pattern.m_strName.size(), 0xFFFF);
            m_file.WriteWord(static_cast<std::uint16_t>(length));
            m_file.WriteRaw(pattern.m_strName.data(), length);
        }
    }

    writePageFormat(m_pContext->m_Format);
    m_file.WriteWord(static_cast<std::uint16_t>(m_pContext->m_nScorePartCount));
    WriteStringField(m_file, m_pContext->m_szTitle, sizeof m_pContext->m_szTitle);
    WriteStringField(m_file, m_pContext->m_szSubtitle, sizeof m_pContext->m_szSubtitle);
    m_file.WriteWord(static_cast<std::uint16_t>(m_pContext->m_nStartMeasure));
    m_file.WriteWord(static_cast<std::uint16_t>(m_pContext->m_nTempo));
    m_file.WriteWord(static_cast<std::uint16_t>(m_pContext->m_nBeatUnit));

    // Controller data: a length without a block is stored as no data.
    const std::uint8_t* data = m_pContext->m_pControllerData;
    // Remembers that the lock was taken here, so that data reached through m_pControllerData does
    // not lead to an unlock without a lock.
    bool locked = false;
    if (data == nullptr && m_pContext->m_hControllerData != 0) {
        data = static_cast<const std::uint8_t*>(platform::BlockLock(m_pContext->m_hControllerData));
        locked = data != nullptr;
    }
    std::size_t dataLength = data != nullptr ? m_pContext->m_nControllerLength : 0;
    // With a handle present, the recorded length is limited to the real size of the block, so the
    // raw write cannot read past its end: 500 recorded for a block of 300 gives 300.
    if (m_pContext->m_hControllerData != 0)
        dataLength = std::min(dataLength, platform::BlockSize(m_pContext->m_hControllerData));
    m_file.WriteWord(static_cast<std::uint16_t>(dataLength));
    if (dataLength > 0)
        m_file.WriteRaw(data, dataLength);
    if (locked)
        platform::BlockUnlock(m_pContext->m_hControllerData);

    const MidiBookkeeping& midi = m_pContext->m_Midi;
    m_file.WriteByte(midi.m_bNextPort);
    m_file.WriteByte(midi.m_bNextChannel);
    m_file.WriteWord(static_cast<std::uint16_t>(midi.m_nStep));
    m_file.WriteByte(midi.m_bSoloPort);
    m_file.WriteByte(midi.m_bSoloChannel);
    // Both arrays go out whole with no count before them, so their sizes in MidiBookkeeping are
    // fixed by the format.
    m_file.WriteRaw(midi.m_abUsage, sizeof midi.m_abUsage);
    m_file.WriteRaw(midi.m_abPortBytes, sizeof midi.m_abPortBytes);
    m_file.WriteByte(midi.m_bExtra);

    // The limit is the same field that was stored as the score part count above, so the number of
    // parts written follows that count.
    for (int i = 0; i < m_pContext->m_nScorePartCount; ++i)
        writeScorePart(i);
    return true;
}

void CVovWriter::writePageFormat(const PageFormat& format)
{
    // Starts at 1: word 0 is left out of the file, and words 1 to 11 take 22 bytes.
    for (int i = 1; i < 12; ++i)
        m_file.WriteWord(format.m_awWords[i]);
}

// Serves both the master table of a score part and the table of a system, so a change here changes
// the two layouts together.
void CVovWriter::writeStaffTable(const SystemStaffTable& table)
{
    m_file.WriteWord(static_cast<std::uint16_t>(table.m_nLeftIndent));
    m_file.WriteWord(static_cast<std::uint16_t>(table.m_nRightIndent));
    const int n = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
    m_file.WriteWord(static_cast<std::uint16_t>(n));
    for (int i = 0; i < n; ++i) {
        const StaffEntry& e = table.m_aEntries[i];
        m_file.WriteByte(e.m_bPart);
        m_file.WriteByte(e.m_bStaveSlot);
        m_file.WriteByte(e.m_bStaffType);
        m_file.WriteRaw(e.m_abVoiceTemplates, kVoicesPerPart);
        m_file.WriteWord(static_cast<std::uint16_t>(e.m_nGapBelow));
        // Bit 15 carries m_bTemplate alone; whatever m_wGroupBits has there is masked off first.
        // Group bits 0x0003 with the flag set become 0x8003.
        m_file.WriteWord(static_cast<std::uint16_t>((e.m_wGroupBits & 0x7FFF) |
                                                    (e.m_bTemplate != 0 ? 0x8000 : 0)));
    }
}

void CVovWriter::writeScorePart(int index)
{
    SelectScorePart(m_pContext, kWorkCursor, index);
    const ScorePart& part = *GetScoreCursor(m_pContext, kWorkCursor)->m_pScorePart;
    // Only the byte written loses the selection bit; the score in memory keeps its selection.
    m_file.WriteByte(part.m_bFlags & ~kNodeSelected);
    m_file.WriteRaw(part.m_abKept, 2);
    m_file.WriteByte(part.m_bFlags2);
    writePageFormat(part.m_Format);
    writeStaffTable(part.m_Master);
    // No count is written for the part entries. This clamp must stay the same as the one in
    // writeStaffTable, whose stored count is what tells how many entries follow.
    const int staves = std::clamp<int>(part.m_Master.m_nCount, 0, kMaxStaves);
    for (int i = 0; i < staves; ++i) {
        const PartEntry& entry = part.m_aParts[i];
        m_file.WriteWord(static_cast<std::uint16_t>(entry.m_nTemplate));
        WriteStringField(m_file, entry.m_szName, sizeof entry.m_szName);
        WriteStringField(m_file, entry.m_szAbbrev, sizeof entry.m_szAbbrev);
    }
    m_file.WriteRaw(part.m_aMidi, sizeof part.m_aMidi);
    m_file.WriteWord(part.m_wWord);
    m_file.WriteByte(part.m_bHeaderVisibility);
    // The top bit is not stored: 0x85 goes out as 0x05.
    m_file.WriteByte(part.m_bFlags3 & 0x7F);
    WriteStringField(m_file, part.m_szName, sizeof part.m_szName);
    WriteStringField(m_file, part.m_szAbbrev, sizeof part.m_szAbbrev);
    const int pages = std::clamp<int>(part.m_nPageCount, 0, kMaxPages);
    m_file.WriteWord(static_cast<std::uint16_t>(pages));
    for (int i = 0; i < pages; ++i)
        writePage(i);
    UnselectScorePart(m_pContext, kWorkCursor);
}

void CVovWriter::writePage(int index)
{
    SelectPage(m_pContext, kWorkCursor, index);
    const ScorePage& page = *GetScoreCursor(m_pContext, kWorkCursor)->m_pPage;
    // Both selection bits are cleared, since the nodes and objects below are written without
    // theirs too.
    m_file.WriteByte(page.m_abKept[0] & ~(kNodeSelected | kHoldsSelection));
    m_file.WriteByte(page.m_abKept[1]);
    writePageFormat(page.m_Format);
    WriteStringField(m_file, page.m_szName, sizeof page.m_szName);
    m_file.WriteWord(page.m_wTag);
    const int systems = std::clamp<int>(page.m_nSystemCount, 0, kMaxSystems);
    m_file.WriteWord(static_cast<std::uint16_t>(systems));
    for (int i = 0; i < systems; ++i)
        writeSystem(i);
    UnselectPage(m_pContext, kWorkCursor);
}

void CVovWriter::writeSystem(int index)
{
    SelectSystem(m_pContext, kWorkCursor, index);
    const ScoreSystem& system = *GetScoreCursor(m_pContext, kWorkCursor)->m_pSystem;
    m_file.WriteByte(system.m_abKept[0] & ~(kNodeSelected | kHoldsSelection));
    m_file.WriteByte(system.m_abKept[1]);
    writeStaffTable(system.m_StaffTable);
    m_file.WriteSRect(system.m_rcSystem);
    const int staves = std::clamp<int>(system.m_nStaveCount, 0, kMaxStaves);
    m_file.WriteWord(static_cast<std::uint16_t>(staves));
    for (int i = 0; i < staves; ++i) {
        // A zero from the progress step means the user cancelled. The throw skips the unselect
        // calls of the levels above, which leaves the work cursor deep in the score; Write resets
        // it before a new walk.
        if (m_bProgress && ProgressStepIt() == 0)
            throw Cancelled{};
        writeStave(i);
    }
    UnselectSystem(m_pContext, kWorkCursor);
}

void CVovWriter::writeStave(int index)
{
    SelectStave(m_pContext, kWorkCursor, index);
    // The block holds the header, then the records from kStaveHeaderSize on, then free space, with
    // the text table against its end.
    const std::uint8_t* block = GetScoreCursor(m_pContext, kWorkCursor)->m_pStave;
    const StaveHeader& h = *reinterpret_cast<const StaveHeader*>(block);
    m_file.WriteByte(h.m_abKept[0] & ~kNodeSelected);
    m_file.WriteByte(h.m_abKept[1]);
    m_file.WriteSRect(h.m_rcStaff);
    m_file.WriteWord(h.m_wKept16);
    m_file.WriteWord(h.m_nBandCounter);
    m_file.WriteWord(h.m_nBandBase);
    // A stave read tight is written with the free bytes its file gave it,
    // and none is written smaller than a new block (stave_block.h): the
    // file's blocks are at least 1024 bytes, the rest free.
    const int padding = std::max<int>(h.m_nFileFree, kNewStaveBlockSize - h.m_nSize);
    // Size and free space grow by the same amount, so their difference still holds. With a new
    // block of 1024 bytes, a size of 600 and a file free of 100, the padding is 424 and the size
    // written 1024. Only the numbers grow; no padding bytes are written.
    m_file.WriteWord(static_cast<std::uint16_t>(h.m_nSize + padding));
    m_file.WriteWord(static_cast<std::uint16_t>(h.m_nFree + padding));
    m_file.WriteWord(h.m_nUsed);
    m_file.WriteWord(h.m_nLastObject);
    m_file.WriteWord(h.m_nTextTableLength);
    // Limited to the room behind the header, so the loop stays inside the block even when the
    // header claims more.
    const int used = std::min<int>(h.m_nUsed, h.m_nSize - kStaveHeaderSize);
    for (int at = 0; at < used;) {
        const std::uint8_t* record = block + kStaveHeaderSize + at;
        // Records carry their own size, which is the step to the next one. A size below 8, the
        // shortest record header, ends the loop, as a zero would never advance; so does a record
        // reaching past the used bytes, such as 16 bytes at 90 of 100.
        const int size = RecordSizeOf(record);
        if (size < 8 || at + size > used)
            break;
        writeObject(record);
        at += size;
    }
    // The table is found from the end of the block: with a size of 1024 and a length of 24 it
    // starts at offset 1000. It is written right behind the records, without the gap between them.
    const int textLength = std::min<int>(h.m_nTextTableLength, h.m_nSize - kStaveHeaderSize);
    m_file.WriteRaw(block + h.m_nSize - textLength, static_cast<std::size_t>(textLength));
    UnselectStave(m_pContext, kWorkCursor);
}

void CVovWriter::writeObject(const std::uint8_t* record)
{
    // Records with a part tag have an 8-byte header and no box; the others have 16 bytes, the
    // second half being the box.
    const bool part = IsPartTag(reinterpret_cast<const char*>(record));
    const int headerSize = part ? 8 : 16;
    m_file.WriteRaw(record, 4);
    m_file.WriteByte(RecordSizeOf(record));
    m_file.WriteByte(RecordHeaderOf(record).m_bFlags & ~kObjSelected);
    m_file.WriteWord(static_cast<std::uint16_t>(RecordHeaderOf(record).m_nAnchorDx));
    if (!part)
        m_file.WriteSRect(RecordView<VovObject>(record).m_rcBox);
    // A negative type marks a record without a field layout here; known types leave through
    // WriteObjectFields.
    const int type = GetObjectType(record);
    if (type >= 0) {
        WriteObjectFields(m_file, record, type);
        return;
    }
    // A record this program does not know is kept as it lies.
    if (RecordSizeOf(record) > headerSize)
        m_file.WriteRaw(record + headerSize,
                        static_cast<std::size_t>(RecordSizeOf(record) - headerSize));
    platform::Message notice;
    notice.textId = IDS_VOV_UNKNOWN_CHUNK_SAVED;
    notice.icon = platform::MsgIcon::Warning;
    // The tag has no closing zero, so its length of 4 is given explicitly. The notice does not
    // fail the save.
    notice.args.emplace_back(reinterpret_cast<const char*>(record), 4);
    platform::ShowMessage(notice);
}

} // namespace

// Turns the two ways the writer stops into results: false from Write becomes CannotWrite, a thrown
// Cancelled becomes Cancelled. Other exceptions, such as running out of memory, pass on to the
// caller.
VovError WriteVovFile(CScore& score, CVovFile& file, const CDrumPatternList* drums,
                      VovWriteProgress progress)
{
    const bool shown = progress == VovWriteProgress::Shown;
    // Lives outside the try block, so the display stands before Write sets its range and is taken
    // down on each way out, exceptions included.
    std::optional<CProgressScope> display;
    if (shown)
        display.emplace(IDS_PROGRESS_SAVING_VOV, true);
    try {
        if (!CVovWriter(score, file, drums, shown).Write())
            return VovError::CannotWrite;
    } catch (const Cancelled&) {
        return VovError::Cancelled;
    }
    return VovError::None;
}
