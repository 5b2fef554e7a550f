// The score file reader. Nothing read is trusted: every count is checked
// against the capacity of the score, every stave against the geometry of its
// block, and every record against the space the stave gives it, before
// anything is written into the score.

#include "platform/memory_block.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/midi_channels.h"
#include "store/native_bytes.h"
#include "store/part_midi.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/vov_object.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_field_sources.h"
#include "vovdoc/vov_file_ahead.h"
#include "vovdoc/vov_format.h"
#include "vovdoc/vov_io.h"
#include "vovdoc/vov_old_lyrics.h"
#include "vovdoc/vov_records.h"
#include "vovdoc/vovdoc_strings.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace
{

// Below this much free space a stave grows before the next record.
constexpr int kRecordReserve = 128;
// The words of a page format that give the page's size.
constexpr int kPageWidthWord = 6;
constexpr int kPageHeightWord = 7;

// Bytes looked at ahead of the file's position for a record: more than the
// fields of any record take on the file.
constexpr std::size_t kRecordLookAhead = 256;

// A record's header as the file holds it.
struct StoredRecordHead {
    char tag[4] = {};
    int size = 0;
    std::uint8_t flags = 0;
    std::uint16_t anchor = 0;
    SRect box{};
};

// Files from 285 on keep a record's flags and its anchor as a word; a part
// record (its tag ending in '~' or '^') has no box.
template <class Source> StoredRecordHead readRecordHead(Source& in, int version)
{
    StoredRecordHead head;
    // The tag is looked at where it was read, not again from the head just
    // written: that load would wait on the store at every record.
    char tag[4] = {};
    in.Raw(tag, 4, "record tag");
    std::memcpy(head.tag, tag, 4);
    if (version >= 285) {
        head.size = in.Byte("record size");
        head.flags = in.Byte("record flags") & ~kObjSelected;
        head.anchor = in.Word("record anchor");
    } else {
        head.size = in.Byte("record size") & 0x7F;
        head.anchor = in.Byte("record anchor");
    }
    if (!IsPartTag(tag))
        head.box = in.Rect("record box");
    return head;
}

class CVovReader
{
public:
    CVovReader(CScore& score, CVovFile& file, CDrumPatternList* drums)
        : m_score(score), m_file(file), m_pDrums(drums)
    {
    }

    void Read();

private:
    void readTextStyles();
    void readStaffTypes();
    void readTemplates();
    void readDrumTrack();
    PageFormat readPageFormat();
    // A page's own format: a page must have a size, its own or its score
    // part's or the score's.
    PageFormat readPagesFormat(const PageFormat& partFormat);
    static bool hasSize(const PageFormat& format)
    {
        return format.Width() != 0 && format.Height() != 0;
    }
    void readStaffTable(SystemStaffTable* table);
    void readControllerData();
    void readScorePart(int index);
    void readPage(ScorePart& part, int index);
    void readSystem(ScorePage& page, int index);
    void readStave(ScoreSystem& system, int index);
    // Reads one record at `offset` of the stave image; the record's size in
    // the stave, 0 when it was removed.
    int readObject(std::vector<std::uint8_t>& block, int offset, int& used, int& free, int& last);
    void raiseTextStyles(std::vector<std::uint8_t>& block, int used, int textLength);

    // Each moves the file past the records taken first, so that the error
    // gives the place where reading stopped.
    [[noreturn]] void corrupted(const char* what)
    {
        m_ahead.Settle();
        m_file.Fail(VovError::Corrupted, what);
    }
    [[noreturn]] void corrupted(const char* what, std::int64_t value)
    {
        m_ahead.Settle();
        m_file.Fail(VovError::Corrupted, what, value);
    }
    [[noreturn]] void outOfMemory(const char* what)
    {
        m_ahead.Settle();
        m_file.Fail(VovError::OutOfMemory, what);
    }
    std::uint16_t count(int capacity, const char* what)
    {
        const std::uint16_t n = m_file.ReadWord(what);
        if (n > capacity)
            corrupted(what, n);
        return n;
    }

    CScore& m_score;
    CVovFile& m_file;
    // The bytes a stave's records are read from; settled when the stave's
    // stream ends, before the file is read again.
    CFileAhead m_ahead{m_file};
    CDrumPatternList* m_pDrums;
    ScoreContext* m_pContext = nullptr;
    int m_v = 0;
    // The stave being read, before it goes into its block.
    std::vector<std::uint8_t> m_aStaging;
};

void CVovReader::Read()
{
    char magic[4];
    m_file.ReadRaw(magic, 4, "magic");
    if (std::memcmp(magic, "VOV ", 4) != 0 && std::memcmp(magic, "EMNF", 4) != 0)
        m_file.FailAt(0, VovError::BadFormat, "magic");
    const std::size_t versionAt = m_file.GetPosition();
    m_v = m_file.ReadWord("version");
    m_score.m_nFileVersion = static_cast<std::uint16_t>(m_v);
    if (!IsAcceptedVovVersion(m_v))
        m_file.FailAt(versionAt, VovError::BadVersion, "version", m_v);

    m_pContext = m_score.GetContext();
    if (m_pContext == nullptr || m_pContext->m_nScorePartCount != 0)
        m_file.Fail(VovError::Corrupted, "score not empty");
    ResetCursor(m_pContext, kWorkCursor);

    if (m_v > 266)
        readTextStyles();
    readStaffTypes();
    readTemplates();
    if (m_v > 291)
        readDrumTrack();
    m_pContext->m_Format = readPageFormat();
    if (m_v < 276)
        readStaffTable(nullptr);
    const std::uint16_t parts = m_file.ReadWord("score-part count");
    if (parts == 0 || parts > kMaxScoreParts)
        corrupted("score-part count", parts);
    ReadStringField(m_file, m_pContext->m_szTitle, 48, "title");
    ReadStringField(m_file, m_pContext->m_szSubtitle, 48, "subtitle");
    m_pContext->m_nStartMeasure =
        m_v > 285 ? static_cast<std::int16_t>(m_file.ReadWord("starting measure")) : 0;
    m_pContext->m_nTempo = static_cast<std::int16_t>(m_file.ReadWord("tempo"));
    m_pContext->m_nBeatUnit =
        m_v >= 265 ? static_cast<std::int16_t>(m_file.ReadWord("beat unit")) : 4;
    if (m_v >= 271)
        readControllerData();
    if (m_v > 275) {
        MidiBookkeeping& midi = m_pContext->m_Midi;
        midi.m_bNextPort = m_file.ReadByte("MIDI state");
        midi.m_bNextChannel = m_file.ReadByte("MIDI state");
        midi.m_nStep = static_cast<std::int16_t>(m_file.ReadWord("MIDI state"));
        midi.m_bSoloPort = m_file.ReadByte("MIDI state");
        midi.m_bSoloChannel = m_file.ReadByte("MIDI state");
        m_file.ReadRaw(midi.m_abUsage, sizeof midi.m_abUsage, "MIDI use counts");
    }
    if (m_v > 286) {
        m_file.ReadRaw(m_pContext->m_Midi.m_abPortBytes, kMidiPorts, "per-port bytes");
        m_pContext->m_Midi.m_bExtra = m_file.ReadByte("per-port bytes");
    }

    for (int i = 0; i < parts; ++i)
        readScorePart(i);
    // The file ends after its last score part.
    if (m_file.Remaining() != 0)
        corrupted("bytes after the last score part", static_cast<std::int64_t>(m_file.Remaining()));

    if (m_v < 287) {
        ResetAllMidi(m_pContext);
        if (m_v < 276)
            AssignMidiChannels(m_pContext);
    }
    if (m_score.GetControllers() != nullptr)
        m_score.GetControllers()->AttachDocument(m_score, false);
    ++m_score.m_nNextGroupId;
}

void CVovReader::readTextStyles()
{
    const std::uint16_t n = m_file.ReadWord("text-style count");
    if (static_cast<std::size_t>(n) * sizeof(TextStyle) > m_file.Remaining())
        m_file.Fail(VovError::Truncated, "text styles", n);
    std::vector<TextStyle> fromFile(n);
    for (TextStyle& style : fromFile) {
        m_file.ReadRaw(&style, sizeof style, "text style");
        // Names are used as C strings everywhere.
        style.m_szName[sizeof style.m_szName - 1] = 0;
        style.m_Font.m_szFaceName[sizeof style.m_Font.m_szFaceName - 1] = 0;
    }
    if (m_v >= 298) {
        m_score.m_TextStyles.SetEntries(std::move(fromFile));
        return;
    }
    // Older files lack the title, composer and instrument-name styles at 2..4.
    if (n < 2)
        corrupted("text-style count", n);
    const std::vector<TextStyle> defaults = DefaultTextStyles();
    std::vector<TextStyle> styles(static_cast<std::size_t>(n) + 3);
    styles[0] = fromFile[0];
    styles[1] = fromFile[1];
    for (int i = 0; i < 2; ++i) {
        const char* name = defaults[static_cast<std::size_t>(i)].m_szName;
        std::memcpy(styles[static_cast<std::size_t>(i)].m_szName, name,
                    std::min(std::strlen(name) + 1, sizeof styles[0].m_szName));
    }
    for (int i = 2; i < 5; ++i) {
        const TextStyle* kept = m_score.m_TextStyles.GetAt(i);
        styles[static_cast<std::size_t>(i)] =
            kept != nullptr ? *kept : defaults[static_cast<std::size_t>(i)];
    }
    for (std::size_t i = 2; i < fromFile.size(); ++i)
        styles[i + 3] = fromFile[i];
    m_score.m_TextStyles.SetEntries(std::move(styles));
}

void CVovReader::readStaffTypes()
{
    StaffTypeTable& table = m_pContext->m_StaffTypes;
    const std::uint16_t n = count(kMaxStaffTypes, "staff-type count");
    table.m_nCount = static_cast<std::int16_t>(n);
    for (int i = 0; i < n; ++i) {
        table.m_aTypes[i].m_nLineCount = static_cast<std::int16_t>(m_file.ReadWord("staff type"));
        table.m_aTypes[i].m_nSize = static_cast<std::int16_t>(m_file.ReadWord("staff type"));
    }
}

void CVovReader::readTemplates()
{
    InstrumentTemplateTable& table = m_pContext->m_Templates;
    const std::uint16_t n = count(kMaxInstrumentTemplates, "template count");
    table.m_awHeader[0] = n;
    table.m_awHeader[1] = m_file.ReadWord("template header");
    for (int i = 0; i < n; ++i) {
        InstrumentTemplate& t = table.m_aEntries[i];
        const std::uint16_t index = m_file.ReadWord("template index");
        t.m_nIndex = index & 0x7FFF;
        t.m_bTemplate = (index & 0x8000) != 0 ? 1 : 0;
        ReadStringField(m_file, t.m_szName, sizeof t.m_szName, "template name");
        ReadStringField(m_file, t.m_szAbbrev, sizeof t.m_szAbbrev, "template abbreviation");
        t.m_nProgram = static_cast<std::int16_t>(m_file.ReadWord("template program"));
        if (m_v < 276)
            m_file.Skip(4, "template words");
        t.m_nTransposition = static_cast<std::int16_t>(m_file.ReadWord("template transposition"));
        t.m_dwColour = m_file.ReadDWord("template colour");
    }
}

void CVovReader::readDrumTrack()
{
    CDrumPatternList scratch;
    CDrumPatternList& list = m_pDrums != nullptr ? *m_pDrums : scratch;
    list.DeleteAll();
    auto readName = [this](const char* what) {
        const std::uint16_t length = m_file.ReadWord(what);
        std::string name(length, '\0');
        m_file.ReadRaw(name.data(), length, what);
        // The name ends at a zero byte, as it would in a C string.
        name.resize(std::strlen(name.c_str()));
        return name;
    };
    if (m_v <= 295) {
        // The one style of these files plays from the first measure; after
        // emptying, the list still holds its silent entry, after which an
        // append would start at measure 1.
        const std::string name = readName("drum style");
        if (!name.empty())
            list.AddFrom(name, 0);
        return;
    }
    const std::uint16_t n = m_file.ReadWord("drum pattern count");
    for (int i = 0; i < n; ++i) {
        const auto begin = static_cast<std::int32_t>(m_file.ReadDWord("drum pattern"));
        const auto end = static_cast<std::int32_t>(m_file.ReadDWord("drum pattern"));
        if (begin < 0)
            corrupted("drum pattern start", begin);
        if (end < begin)
            corrupted("drum pattern end", end);
        list.AddRange(readName("drum pattern name"), begin, end);
    }
}

PageFormat CVovReader::readPageFormat()
{
    PageFormat format{};
    for (int i = 1; i < 12; ++i)
        format.m_awWords[i] = m_file.ReadWord("page format");
    // A format without a size is one its level takes from the level above
    // (the writer stores an undefined one as it stands, zeros): it is read
    // as undefined, so that the page takes its score part's or the score's.
    format.m_awWords[0] = hasSize(format) ? 1 : 0;
    return format;
}

PageFormat CVovReader::readPagesFormat(const PageFormat& partFormat)
{
    const std::size_t start = m_file.GetPosition();
    const PageFormat format = readPageFormat();
    if (format.IsDefined() || partFormat.IsDefined() || m_pContext->m_Format.IsDefined())
        return format;
    // A page is drawn, printed and laid out at its size: a page that has
    // none (a format of zeros) at any level cannot hold the score. Words
    // 1..11 are stored, two bytes each, from `start`.
    const auto wordAt = [start](int word) {
        return start + static_cast<std::size_t>(word - 1) * 2;
    };
    if (format.Width() == 0)
        m_file.FailAt(wordAt(kPageWidthWord), VovError::Corrupted, "page width", 0);
    m_file.FailAt(wordAt(kPageHeightWord), VovError::Corrupted, "page height", 0);
}

void CVovReader::readStaffTable(SystemStaffTable* target)
{
    SystemStaffTable table{};
    table.m_nDefined = 1;
    table.m_nLeftIndent = static_cast<std::int16_t>(m_file.ReadWord("staff table"));
    table.m_nRightIndent = static_cast<std::int16_t>(m_file.ReadWord("staff table"));
    const std::uint16_t n = count(kMaxStaves, "staff-table entry count");
    table.m_nCount = static_cast<std::int16_t>(n);
    for (int i = 0; i < n; ++i) {
        StaffEntry& e = table.m_aEntries[i];
        e.m_bPart = m_file.ReadByte("staff entry");
        e.m_bStaveSlot = m_file.ReadByte("staff entry");
        e.m_bStaffType = m_file.ReadByte("staff entry");
        m_file.ReadRaw(e.m_abVoiceTemplates, kVoicesPerPart, "staff entry");
        if (m_v < 273)
            m_file.Skip(4, "staff entry");
        e.m_nGapBelow = static_cast<std::int16_t>(m_file.ReadWord("staff entry"));
        const std::uint16_t bits = m_file.ReadWord("staff entry");
        e.m_bTemplate = (bits & 0x8000) != 0 ? 1 : 0;
        e.m_wGroupBits = bits & 0x7FFF;
    }
    if (target != nullptr)
        *target = table;
}

void CVovReader::readControllerData()
{
    const std::uint16_t length = m_file.ReadWord("controller data length");
    if (length > m_file.Remaining())
        m_file.Fail(VovError::Truncated, "controller data", length);
    FreeControllerData(m_pContext);
    if (length == 0)
        return;
    const HBLOCK handle = platform::BlockAlloc(length);
    auto* data = static_cast<std::uint8_t*>(platform::BlockLock(handle));
    if (data == nullptr) {
        platform::BlockFree(handle);
        outOfMemory("controller data");
    }
    m_file.ReadRaw(data, length, "controller data");
    m_pContext->m_hControllerData = handle;
    m_pContext->m_pControllerData = data;
    m_pContext->m_nControllerLength = length;
}

void CVovReader::readScorePart(int index)
{
    const HBLOCK handle = NewScorePart();
    if (handle == 0)
        outOfMemory("score part");
    m_pContext->m_ahScoreParts[index] = handle;
    m_pContext->m_nScorePartCount = static_cast<std::int16_t>(index + 1);
    if (SelectScorePart(m_pContext, kWorkCursor, index) == 0)
        corrupted("score part");
    ScorePart& part = *GetScoreCursor(m_pContext, kWorkCursor)->m_pScorePart;
    const std::uint8_t keptFlagBit = part.m_bFlags3 & 0x80;

    part.m_bFlags = m_file.ReadByte("score part") & ~kNodeSelected;
    m_file.ReadRaw(part.m_abKept, 2, "score part");
    part.m_bFlags2 = m_file.ReadByte("score part");
    part.m_Format = readPageFormat();
    if (m_v < 276)
        readStaffTable(nullptr);
    readStaffTable(&part.m_Master);
    for (int i = 0; i < part.m_Master.m_nCount; ++i) {
        PartEntry& entry = part.m_aParts[i];
        entry.m_nTemplate =
            m_v >= 276 ? static_cast<std::int16_t>(m_file.ReadWord("staff template")) : -1;
        ReadStringField(m_file, entry.m_szName, sizeof entry.m_szName, "staff name");
        ReadStringField(m_file, entry.m_szAbbrev, sizeof entry.m_szAbbrev, "staff short name");
    }
    if (m_v >= 276) {
        const int staves = m_v < 288 ? 32 : kMaxParts;
        m_file.ReadRaw(part.m_aMidi, static_cast<std::size_t>(staves) * kVoicesPerPart * 10,
                       "MIDI table");
    }
    if (m_v > 281) {
        part.m_wWord = m_file.ReadWord("part word");
        part.m_bHeaderVisibility = m_file.ReadByte("header visibility");
    }
    if (m_v > 282)
        part.m_bFlags3 = m_file.ReadByte("part flags") & 0x7F;
    ReadStringField(m_file, part.m_szName, sizeof part.m_szName, "part name");
    ReadStringField(m_file, part.m_szAbbrev, sizeof part.m_szAbbrev, "part short name");
    // The stored bits do not survive a load: bit 7 is the session's, bit 2 is
    // set for every part read.
    part.m_bFlags3 = static_cast<std::uint8_t>(keptFlagBit | 0x04);

    const std::uint16_t pages = count(kMaxPages, "page count");
    for (int i = 0; i < pages; ++i)
        readPage(part, i);
    UnselectScorePart(m_pContext, kWorkCursor);
}

void CVovReader::readPage(ScorePart& part, int index)
{
    const HBLOCK handle = NewScorePage();
    if (handle == 0)
        outOfMemory("page");
    part.m_ahPages[index] = handle;
    part.m_nPageCount = static_cast<std::int16_t>(index + 1);
    if (SelectPage(m_pContext, kWorkCursor, index) == 0)
        corrupted("page");
    ScorePage& page = *GetScoreCursor(m_pContext, kWorkCursor)->m_pPage;
    m_file.ReadRaw(page.m_abKept, 2, "page");
    page.m_abKept[0] &= ~(kNodeSelected | kHoldsSelection);
    page.m_Format = readPagesFormat(part.m_Format);
    ReadStringField(m_file, page.m_szName, sizeof page.m_szName, "page image name");
    page.m_wTag = m_file.ReadWord("page tag");
    const std::uint16_t systems = count(kMaxSystems, "system count");
    for (int i = 0; i < systems; ++i)
        readSystem(page, i);
    UnselectPage(m_pContext, kWorkCursor);
}

void CVovReader::readSystem(ScorePage& page, int index)
{
    const HBLOCK handle = NewScoreSystem();
    if (handle == 0)
        outOfMemory("system");
    page.m_ahSystems[index] = handle;
    page.m_nSystemCount = static_cast<std::int16_t>(index + 1);
    if (SelectSystem(m_pContext, kWorkCursor, index) == 0)
        corrupted("system");
    ScoreSystem& system = *GetScoreCursor(m_pContext, kWorkCursor)->m_pSystem;
    m_file.ReadRaw(system.m_abKept, 2, "system");
    system.m_abKept[0] &= ~(kNodeSelected | kHoldsSelection);
    readStaffTable(&system.m_StaffTable);
    system.m_rcSystem = m_file.ReadSRect("system rectangle");
    const std::uint16_t staves = count(kMaxStaves, "stave count");
    for (int i = 0; i < staves; ++i) {
        readStave(system, i);
        const std::size_t consumed = m_file.GetPosition();
        if (ProgressSetPos(static_cast<int>(1000.0 * static_cast<double>(consumed) /
                                            static_cast<double>(m_file.GetLength()))) == 0)
            m_file.Fail(VovError::Cancelled, "progress");
    }
    UnselectSystem(m_pContext, kWorkCursor);
}

void CVovReader::readStave(ScoreSystem& system, int index)
{
    std::uint8_t kept[2];
    m_file.ReadRaw(kept, 2, "stave");
    kept[0] &= ~kNodeSelected;
    const SRect rect = m_file.ReadSRect("stave rectangle");
    const std::uint16_t word16 = m_v >= 279 ? m_file.ReadWord("stave") : 0;
    const std::uint16_t bandCounter = m_file.ReadWord("stave band");
    const std::uint16_t bandBase = m_file.ReadWord("stave band");
    int size = m_file.ReadWord("stave size");
    int free = m_file.ReadWord("stave free bytes");
    int used = m_file.ReadWord("stave used bytes");
    int last = m_file.ReadWord("stave last object");
    if (m_v >= 270 && m_v <= 272)
        m_file.Skip(m_file.ReadWord("obsolete stave block"), "obsolete stave block");
    int textLength = 4;
    if (m_v >= 266) {
        textLength = m_file.ReadWord("stave text-table length");
    } else {
        // Older staves had no text table; an empty one takes four bytes.
        free -= 4;
    }
    // Every block is created at 1024 bytes and only grows; its parts add up.
    if (size < kNewStaveBlockSize || size > kMaxStaveSize)
        corrupted("stave size", size);
    if (free < 0)
        corrupted("stave free bytes", free);
    if (textLength < 4)
        corrupted("stave text-table length", textLength);
    if (used < 36)
        corrupted("stave used bytes", used);
    if (kStaveHeaderSize + used + free + textLength != size)
        corrupted("stave byte counts", kStaveHeaderSize + used + free + textLength);
    if (last + 18 > used)
        corrupted("stave last object", last);
    const int fileSize = size;

    // Built in the reader's staging block, which stays in the processor's
    // cache from stave to stave, and copied whole into the stave's own block.
    std::vector<std::uint8_t>& block = m_aStaging;
    block.assign(static_cast<std::size_t>(size), 0);
    int offset = 0;
    int lastRecord = -1;
    while (offset < used) {
        if (free < kRecordReserve) {
            m_ahead.Settle();
            if (size + kStaveGrowth > kMaxStaveSize)
                m_file.Fail(VovError::StaveFull, "stave");
            size += kStaveGrowth;
            free += kStaveGrowth;
            block.resize(static_cast<std::size_t>(size), 0);
        }
        const int length = readObject(block, offset, used, free, last);
        if (length > 0) {
            lastRecord = offset;
            offset += length;
        }
    }
    m_ahead.Settle();
    // The stream runs from its stave-begin record to its stave-end record.
    if (offset != used || lastRecord != last || lastRecord < 0 ||
        !HasTag(block.data() + kStaveHeaderSize, "sbeg") ||
        !HasTag(block.data() + kStaveHeaderSize + last, "send"))
        corrupted("stave stream");

    if (m_v > 265)
        m_file.ReadRaw(block.data() + size - textLength, static_cast<std::size_t>(textLength),
                       "stave text table");

    std::uint8_t* h = block.data();
    StaveHeader& header = *StaveHeaderOf(h);
    header.m_abKept[0] = kept[0];
    header.m_abKept[1] = kept[1];
    header.m_rcStaff = rect;
    header.m_wKept16 = word16;
    header.m_nBandCounter = bandCounter;
    header.m_nBandBase = bandBase;
    header.m_nSize = static_cast<std::uint16_t>(size);
    header.m_nFree = static_cast<std::uint16_t>(free);
    header.m_nUsed = static_cast<std::uint16_t>(used);
    header.m_nLastObject = static_cast<std::uint16_t>(last);
    header.m_nTextTableLength = static_cast<std::uint16_t>(textLength);
    if (m_v < 298)
        raiseTextStyles(block, used, textLength);

    // The stave is kept tight (stave_block.h): its text table moves down
    // to just past the end of its stream, the bytes between left zero.
    const int tight = kStaveHeaderSize + used + kTightStaveFree + textLength;
    if (size > tight) {
        std::memmove(h + tight - textLength, h + size - textLength,
                     static_cast<std::size_t>(textLength));
        std::memset(h + kStaveHeaderSize + used, 0, kTightStaveFree);
        size = tight;
        block.resize(static_cast<std::size_t>(size));
        h = block.data();
        StaveHeaderOf(h)->m_nSize = static_cast<std::uint16_t>(size);
        StaveHeaderOf(h)->m_nFree = kTightStaveFree;
    }
    StaveHeaderOf(h)->m_nFileFree = static_cast<std::uint16_t>(std::max(0, fileSize - size));

    const HBLOCK handle = platform::BlockAllocUnfilled(static_cast<std::size_t>(size));
    auto* target = static_cast<std::uint8_t*>(platform::BlockLock(handle));
    if (target == nullptr) {
        platform::BlockFree(handle);
        outOfMemory("stave");
    }
    std::memcpy(target, block.data(), block.size());
    platform::BlockUnlock(handle);
    system.m_ahStaves[index] = handle;
    system.m_nStaveCount = static_cast<std::int16_t>(index + 1);
    if (SelectStave(m_pContext, kWorkCursor, index) == 0)
        corrupted("stave");
    if (m_v < 295) {
        ConvertOldLyrics(m_score, kWorkCursor);
        m_score.LayoutLyrics(kWorkCursor);
    }
    UnselectStave(m_pContext, kWorkCursor);
}

int CVovReader::readObject(std::vector<std::uint8_t>& block, int offset, int& used, int& free,
                           int& last)
{
    // Nearly every record lies whole in the bytes the file holds ahead: it is
    // decoded from there without a call per field. One that does not (the
    // file ends in it, or a string in it is refused) is read again from the
    // file, which says what is wrong and where.
    CBytesAhead fromAhead(m_ahead.Bytes(kRecordLookAhead));
    StoredRecordHead head = readRecordHead(fromAhead, m_v);
    if (fromAhead.Complete()) {
        m_ahead.Take(fromAhead.Taken());
    } else {
        m_ahead.Settle();
        CFileFields fromFile(m_file);
        head = readRecordHead(fromFile, m_v);
    }
    char* tag = head.tag;
    const int storedSize = head.size;
    int type = GetObjectTypeOfTag(tag);
    bool oldPedalPart = false;
    if (type < 0 && m_v < 275 && std::memcmp(tag, "ped~", 4) == 0) {
        type = OT_PEDD_PART;
        oldPedalPart = true;
        std::memcpy(tag, "ped^", 4);
    }
    const int headerSize = IsPartTag(tag) ? 8 : 16;

    if (type < 0) {
        if (storedSize < headerSize || storedSize > used - offset)
            corrupted("unknown record size", storedSize);
        m_ahead.Settle();
        m_file.Skip(static_cast<std::size_t>(storedSize - headerSize), "unknown record");
        platform::Message question;
        question.textId = IDS_VOV_UNKNOWN_CHUNK_READ;
        question.buttons = platform::MsgButtons::YesNo;
        question.icon = platform::MsgIcon::Warning;
        question.args.emplace_back(tag, 4);
        if (platform::ShowMessage(question) != platform::MsgAnswer::Yes)
            m_file.Fail(VovError::RecordRefused, "unknown record");
        // The record leaves the stream; the next one takes its place.
        free += storedSize;
        used -= storedSize;
        last -= storedSize;
        if (last < offset)
            corrupted("unknown record");
        return 0;
    }

    const int size = g_VovObjTypes[type].m_bSize;
    const int growth = size - storedSize;
    if (growth != 0) {
        free -= growth;
        used += growth;
        if (type != OT_SEND)
            last += growth;
    }
    if (free < 0 || offset + size > used || last < 0 || last + 18 > used)
        corrupted("record size", storedSize);

    std::uint8_t* record = block.data() + kStaveHeaderSize + offset;
    std::memcpy(record, tag, 4);
    RecordHeaderOf(record).m_bSize = static_cast<std::uint8_t>(size);
    RecordHeaderOf(record).m_bFlags = head.flags;
    RecordHeaderOf(record).m_nAnchorDx = static_cast<std::int16_t>(head.anchor);
    if (headerSize == 16)
        RecordView<VovObject>(record).m_rcBox = head.box;
    const std::span<const std::uint8_t> bodyAhead =
        fromAhead.Complete() ? fromAhead.Rest() : std::span<const std::uint8_t>{};
    const std::size_t taken = ReadObjectFieldsAhead(bodyAhead, record, type, m_v, oldPedalPart);
    if (taken != kFieldsIncomplete) {
        m_ahead.Take(taken);
    } else {
        m_ahead.Settle();
        // The bytes ahead may have filled part of the body before they ran
        // out; the file's reading starts from the zeroed body it expects.
        std::memset(record + headerSize, 0, static_cast<std::size_t>(size - headerSize));
        CFileFields fromFile(m_file);
        ReadObjectFields(fromFile, record, type, m_v, oldPedalPart);
    }
    if (type == OT_STEM)
        ++StaveHeaderOf(block.data())->m_anVoiceStems[StemView(record).m_bVoice & 3];
    if (m_v < 266 &&
        (type == OT_TIEB || type == OT_TIE_END || type == OT_SLUR || type == OT_SLUR_END))
        ConvertOldCurve(record, type);
    if (CarriesGroupId(type)) {
        // Every kind that carries a group id keeps it first in its body.
        const std::uint16_t id = LineView(record).m_wId;
        if (id > m_score.m_nNextGroupId)
            m_score.m_nNextGroupId = id;
    }
    return size;
}

void CVovReader::raiseTextStyles(std::vector<std::uint8_t>& block, int used, int textLength)
{
    // Files before the three title styles numbered the styles after them two
    // lower. Entries are found by walking the table from its first entry, so
    // an index that points between entries finds nothing.
    const int size = static_cast<int>(block.size());
    std::uint8_t* end = block.data() + size;
    for (int at = 0; at < used;) {
        std::uint8_t* record = block.data() + kStaveHeaderSize + at;
        at += RecordSizeOf(record);
        if (!HasTag(record, "text"))
            continue;
        const int target = TextView(record).m_nText;
        if (target <= 0)
            continue;
        for (int index = 4; index + 4 <= textLength;) {
            const int length = ReadNative<std::int16_t>(end - index);
            if (length < 5 || index - 4 + length > textLength - 4)
                break;
            if (index == target) {
                const std::uint16_t style = ReadNative<std::uint16_t>(end - index + 2);
                if (style >= 2)
                    WriteNative<std::uint16_t>(end - index + 2,
                                               static_cast<std::uint16_t>(style + 3));
                break;
            }
            index += length;
        }
    }
}

} // namespace

int VovErrorMessageId(VovError error)
{
    switch (error) {
    case VovError::BadFormat:
        return IDS_VOV_INCORRECT_FORMAT;
    case VovError::BadVersion:
        return IDS_VOV_INCORRECT_VERSION;
    case VovError::Corrupted:
        return IDS_VOV_FILE_CORRUPTED;
    case VovError::Truncated:
        return IDS_VOV_UNEXPECTED_END;
    case VovError::StaveFull:
        return IDS_VOV_OLD_VERSION_PROBLEMS;
    case VovError::CannotOpen:
    case VovError::CannotWrite:
        return IDS_VOV_FILE_ACCESS;
    case VovError::OutOfMemory:
        return IDS_VOV_OUT_OF_MEMORY;
    default:
        return 0;
    }
}

VovError ReadVovFile(CScore& score, CVovFile& file, CDrumPatternList* drums)
{
    CProgressScope progress(IDS_PROGRESS_LOADING_VOV, true);
    ProgressSetRange(0, 1000);
    VovError result = VovError::None;
    std::size_t offset = 0;
    std::string detail;
    try {
        CVovReader(score, file, drums).Read();
    } catch (const CVovFileException& e) {
        result = e.m_eCause;
        offset = e.m_nOffset;
        detail = e.Describe();
    } catch (const std::bad_alloc&) {
        result = VovError::OutOfMemory;
        offset = file.GetPosition();
        detail = "at offset " + std::to_string(offset);
    }
    const int id = VovErrorMessageId(result);
    if (id != 0) {
        platform::Message message;
        message.textId = id;
        message.icon =
            result == VovError::StaveFull ? platform::MsgIcon::Warning : platform::MsgIcon::Error;
        message.args.push_back(std::to_string(offset));
        // The texts name no file: the detail says which one.
        message.detail = file.Path().empty() ? std::move(detail) : file.Path() + ": " + detail;
        platform::ShowMessage(message);
    }
    return result;
}
