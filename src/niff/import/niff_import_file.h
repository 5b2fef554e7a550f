#pragma once
// CNiffFile: one NIFF file loaded whole, checked, and indexed by page,
// system and staff, with the reading cursors and tag look-ups through which
// the import walks it. Every failure of a load is said once, with its own
// message; nothing here touches a score.

#include "niff/import/niff_image.h"
#include "niff/import/niff_index.h"
#include "platform/input_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class INiffImportHost;

// Load results, each said by its own message.
enum NiffLoadCode : int {
    kNiffLoaded = 0,
    kNiffSizeMismatch = -1, // 57360
    kNiffNotNiff = -2,      // 57365
    kNiffNoMemory = -3,     // 57366
    kNiffBadSetup = -4,     // 57361
    kNiffBadData = -5,      // 57362
    kNiffBadVersion = -6,   // 57363, said by Load itself
    kNiffNoGraphics = -7,   // 57364
    kNiffUnreadable = -8,   // the file layer's failure, said by Load itself
};

// What FormatInfo tells about a file.
struct NiffFileInfo {
    std::string strVersion;
    std::string strProgram;
    std::string strUnits;
    std::string strMidiClocks;
    std::vector<std::pair<std::string, std::string>> aInfoItems; // label, text
    std::string strPages;
    std::string strSystems;
    std::string strStaves;
};

// The index 1..40 of a chunk id in the import's table of chunk kinds, 0 for
// any other id ("pghd" 1 ... "user" 40).
int GetNiffChunkKind(std::uint32_t id);

class CNiffFile
{
public:
    // The largest file the import reads (bytes).
    static constexpr std::uint64_t kLargestFile = std::uint64_t{64} << 20;
    static constexpr int kCursorCount = 8;

    // `host` (not owned, may be null) lifts the import mode while a message
    // is up.
    explicit CNiffFile(INiffImportHost* host = nullptr) : m_pHost(host) {}
    CNiffFile(const CNiffFile&) = delete;
    CNiffFile& operator=(const CNiffFile&) = delete;

    // Loads and indexes the file; false once its failure has been said.
    bool Load(const std::string& path);

    // The load's steps, each returning a code of NiffLoadCode (CheckVersion
    // its version index on success).
    std::uint64_t CheckFormSize(const std::string& path, int& code);
    int ParseSetupSection();
    int CheckVersion();
    int ReadStandardUnits();
    int IndexDataSection();
    int ComputeGeometry();
    int FixPageSizes();

    // Says the message of `code` for `path`: false for -7 and -5..-1, true
    // (and nothing said) for every other code.
    bool ReportError(int code, const std::string& path) const;

    const CNiffImage& Image() const { return m_Image; }
    int VersionIndex() const { return m_nVersion; }
    int StandardUnits() const { return m_nUnits; }
    int UnitsFactor() const { return m_nUnitsFactor; }
    bool LongStringOffsets() const { return m_bLongOffsets; }
    bool IsPandrell() const { return m_bPandrell; }
    NiffChunk InfoChunk() const { return m_Info; }
    NiffChunk InfoList() const { return m_InfoList; }
    NiffChunk StaffGroupings() const { return m_Groupings; }
    const std::vector<NiffChunk>& Parts() const { return m_aParts; }
    const std::vector<NiffChunk>& Fonts() const { return m_aFonts; }

    // The index, read-only after a load.
    const std::vector<NiffPageEntry>& Pages() const { return m_aPages; }
    const std::vector<NiffSystemEntry>& Systems() const { return m_aSystems; }
    const std::vector<NiffStaffEntry>& Staves() const { return m_aStaves; }

    // Counts for the import's limits: -1 for an index outside.
    int GetPageCount() const { return int(m_aPages.size()); }
    int GetSystemCount(int page) const;
    int GetStaffCount(int page, int system) const;
    int GetStaffLineCount(int page, int system, int staff) const;

    // Cursors: a free number 0..7 (-3 when all are open); 0 or -2.
    int OpenCursor();
    int CloseCursor(int n);
    int CloneCursor(int n);
    // i: an index, -1 the last, -2 the next, -3 the previous, -4 none. The
    // new index; -1 outside the range, -4 for an index at or past the
    // count, -2 for a cursor not open.
    int SelectPage(int n, int i);
    int SelectSystem(int n, int i);
    int SelectStaff(int n, int i);
    // i -4 resets (none), 0 the child after "sthd", any other the next child.
    NiffChunk NextStaffChunk(int n, int i);
    NiffChunk CurrentChunk(int n) const;
    std::pair<int, int> GetPageSize(int n) const;
    NiffRect GetSystemRect(int n) const;
    NiffRect GetStaffRect(int n) const;
    int GetStaffPartId(int n) const;
    int GetStaffNumber(int n) const;
    int GetStaffIndex(int n) const;
    int GetPageIndex(int n) const;
    int GetSystemIndex(int n) const;
    NiffChunk FirstSystemChunk(int n) const;
    // The entries the cursor stands on, or null.
    const NiffPageEntry* CurrentPage(int n) const;
    const NiffSystemEntry* CurrentSystem(int n) const;
    const NiffStaffEntry* CurrentStaff(int n) const;

    // Tags.
    NiffTag FindTag(NiffChunk chunk, int id) const;
    NiffTag NextTag(NiffChunk chunk, NiffTag tag) const;
    NiffTag FindTagInCurrent(int n, int id) const;
    bool GetPlacement(int n, int& x, int& y) const;

    NiffChunk NextChunk(NiffChunk chunk) const { return m_Image.Following(chunk, m_Image.Size()); }
    NiffChunk NextChild(NiffChunk list, NiffChunk child) const
    {
        return m_Image.NextChild(list, child);
    }
    // The index of `id` in the "clt " table and its fixed size, or -1.
    int LookupChunkLength(std::uint32_t id, std::int32_t& size) const;
    // A chunk's fixed size, -1 without an entry.
    std::int32_t FixedSize(std::uint32_t id) const;

    std::string GetString(std::int64_t offset) const;
    // A string offset of a chunk's data (2 or 4 bytes, as the file says).
    std::int64_t StringOffsetAt(NiffChunk chunk, std::uint64_t offset) const;
    void FormatInfo(NiffFileInfo& info) const;

private:
    NiffCursor* cursor(int n);
    const NiffCursor* cursor(int n) const;
    int select(int i, int current, int count) const;
    bool synthesiseStaff(NiffStaffEntry& staff, std::int64_t& width, std::int64_t& height,
                         int& code) const;
    int synthesisePage(int page);
    void message(int textId, int icon, std::vector<std::string> args,
                 std::string detail = {}) const;

    INiffImportHost* m_pHost;
    platform::CFileBytes m_Bytes;
    CNiffImage m_Image;
    NiffChunk m_Info;
    NiffChunk m_Clt;
    NiffChunk m_InfoList;
    NiffChunk m_Groupings;
    int m_nGroupingCount = 0;
    NiffChunk m_Strings;
    std::vector<NiffChunk> m_aParts;
    std::vector<NiffChunk> m_aFonts;
    std::vector<NiffPageEntry> m_aPages;
    std::vector<NiffSystemEntry> m_aSystems;
    std::vector<NiffStaffEntry> m_aStaves;
    std::array<NiffCursor, kCursorCount> m_aCursors{};
    int m_nVersion = -1;
    int m_nUnits = 0;
    int m_nUnitsFactor = 0;
    bool m_bLongOffsets = false;
    bool m_bPandrell = false;
    NiffChunk m_Setup;
};
