// The sign recognition of one page, in the order its steps need: staff-start
// clefs, keys and times; the signature end of each system; the measure-start
// scans and the barline walk (clef, key and time changes); time signatures
// at barlines; then the localizer: stem candidates per measure, stems made
// chords, the loose symbols left once they are masked (rests, whole notes
// off the staff, arpeggios), the page written into the score. The gaps
// between the staves are scanned for dynamics before everything else.

#include "recognition/signs/recognize_signs.h"

#include "images/recognition_options.h"
#include "platform/memory_block.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "recognition/localizers/candidate_scanner.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/key_signatures/key_signatures.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/signs/band_components.h"
#include "recognition/signs/chord_diagrams.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"
#include "recognition/signs/signature_change.h"
#include "recognition/signs/time_signatures.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/stave_selection.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{

// Staff rows a signature block describes.
constexpr int kTableRows = 36;
// A signature table has 3 blocks more than the largest barline count.
constexpr int kExtraBlocks = 3;
// Capacities of the work lists, in 16-bit values.
constexpr std::size_t kColumnListValues = 1004;
// Lists 4 and 5 are sized by the longer page side, so one buffer serves a projection along either
// axis: a page of 2000 by 3000 pixels gets 12000 values.
constexpr std::size_t kProjectionPerSide = 4;
// A page of n staves has n + 1 gaps, counting those above the first and below the last staff, so
// 36 staves need 37 blocks.
constexpr std::size_t kGapBlocks = kTableRows + 1;
constexpr int kLists = 10;
// Progress: after the signs (a step), then positions of the page's 1000.
constexpr int kProgressAfterSigns = 10;
constexpr int kProgressAfterPasses = 550;
constexpr int kProgressBeforeOutput = 950;
// A synthetic last barline is 2 units wide.
constexpr int kSyntheticBarUnits = 2;
// The measure-start bands reach at most 2 staff heights right of their left.
constexpr int kMeasureScanHeights = 2;
// Barline row 1 is the first barline of a staff.
constexpr int kFirstBar = 1;
// Key code bits: the count in the low byte, the flats bit 9.
constexpr int kKeyCountMask = 0xFF;
constexpr int kKeyFlatsShift = 9;

// One block of the signature table: the signs of one staff start (block 0)
// or of barline b (block b) for every staff row.
struct SignatureBlock {
    // Each array is indexed by the staff's row on the page, not by its place in a system. The
    // block comes zero-filled, and 0 in clef, key or time means that none was found there.
    std::int16_t clef[kTableRows];
    std::int16_t key[kTableRows];
    std::uint16_t time[kTableRows];
    SignatureRects rects[kTableRows];
};

// A locked movable block, freed with its owner.
class CLockedBlock
{
public:
    CLockedBlock() = default;
    // Copying is ruled out because the destructor frees the handle: two owners of one block would
    // free it twice.
    CLockedBlock(const CLockedBlock&) = delete;
    CLockedBlock& operator=(const CLockedBlock&) = delete;
    ~CLockedBlock()
    {
        if (m_hBlock != 0)
            platform::BlockFree(m_hBlock);
    }
    // Allocates `bytes` zero-filled and locks them; false when either fails
    // (nothing held then).
    bool Take(std::size_t bytes)
    {
        // Call this once per object. A second call would overwrite the handle of the first block,
        // which would then never be freed.
        m_hBlock = platform::BlockAlloc(bytes);
        if (m_hBlock == 0)
            return false;
        m_pBytes = platform::BlockLock(m_hBlock);
        if (m_pBytes == nullptr) {
            platform::BlockFree(m_hBlock);
            // The handle goes back to 0 so that the destructor does not free the block a second
            // time.
            m_hBlock = 0;
            return false;
        }
        m_nBytes = bytes;
        return true;
    }
    // Views the block as an array of T, dropping a remainder too small for one more T. The span
    // owns nothing and is valid only while this object lives; before a successful Take it is
    // empty.
    template <class T> std::span<T> As() const
    {
        return {static_cast<T*>(m_pBytes), m_nBytes / sizeof(T)};
    }

private:
    platform::HBLOCK m_hBlock = 0;
    void* m_pBytes = nullptr;
    std::size_t m_nBytes = 0;
};

void ShowMemoryMessage(int textId)
{
    platform::ShowMessage(textId, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

// The page's staves as the systems of the score page hold them.
struct PageSystem {
    // Page index of the system's top staff; its staves are first to first + count - 1.
    int first = 0;
    int count = 0;
};

// Shares the page's staves out to the score's systems from top to bottom. The counts come from the
// score but are capped by the staves left on the page: with 7 staves and two systems of 4, the
// result is {0, 4} and {4, 3}. Systems for which no staff is left are dropped.
std::vector<PageSystem> PageSystems(ScoreContext* context, int staves)
{
    std::vector<PageSystem> systems;
    // Systems are selected from page level, so a selection left at system level or deeper is
    // undone first.
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    const int n = GetSystemCount(context, 0);
    int first = 0;
    for (int i = 0; i < n && SelectSystem(context, 0, i) != 0; ++i) {
        const int count = std::min(GetStaveCount(context, 0), staves - first);
        // Unselecting before the count is tested leaves the cursor at page level on the early exit
        // too.
        UnselectSystem(context, 0);
        if (count <= 0)
            break;
        systems.push_back({first, count});
        first += count;
    }
    return systems;
}

class CSignDriver
{
public:
    CSignDriver(CRecognitionPage& page, CLocalizer& localizer, ScoreContext* context, PageStaffTable& table,
                PageBarlines& barlines, RecognitionJob& job)
        : m_page(page), m_localizer(localizer), m_context(context), m_table(table), m_bars(barlines), m_job(job),
          m_nStaves(std::min(table.Count, kTableRows))
    {
    }

    int Run();

private:
    bool Allocate();
    StaffRowSet Rows(int s);
    StaffRecord& Staff(int s) { return m_table.Staves[s]; }
    BarlineBlock& Bars(int s) { return m_bars.blocks[s]; }
    // Distance from the top line to the bottom line at the staff's first breakpoint. The size
    // limits below are fractions of it, so they follow the scale of the page.
    int Height(int s) { return Staff(s).Breaks[0].y[4] - Staff(s).Breaks[0].y[0]; }
    SignatureBlock& Block(int b) { return m_signs[static_cast<std::size_t>(b)]; }
    int BarCount(int s) { return Bars(s).Count(); }
    void ClearColumns();
    // Whether the staff's first barline lies within its spacing of its
    // start: the system's opening barline, so measures start at bar 2.
    bool OpensWithBarline(int s)
    {
        return BarCount(s) > 1 && Bars(s).rows[1].left - Staff(s).XStart <= Staff(s).LineSpacing;
    }

    // Each stave entry of every system gets its position in the system as
    // its order number.
    void NumberStaves();
    void StartClefs();
    void StartKeys();
    void TimesOfBlock(int b);
    void SignatureEnds();
    void MeasureStarts(int s);
    void BarlineChanges(int s);
    void BarlineTimes();
    void ChordDiagrams();
    void StemCandidates(int s);
    void LocalizerPasses();

    CRecognitionPage& m_page;
    CLocalizer& m_localizer;
    ScoreContext* m_context;
    PageStaffTable& m_table;
    PageBarlines& m_bars;
    RecognitionJob& m_job;
    int m_nStaves;
    // The largest Count() of the page's staves. Run sets it before Allocate, which sizes the
    // signature table by it.
    int m_nMaxBars = 0;
    std::vector<PageSystem> m_systems;
    // These blocks own the memory that m_signs and m_lists point into, so they must live as long
    // as those spans are used.
    CLockedBlock m_signatureBlock;
    std::array<CLockedBlock, kLists> m_listBlocks;
    std::span<SignatureBlock> m_signs;
    SignWorkBuffers m_lists;
    std::array<StaffLineSample, 2> m_samples{};
    // Per staff, the first measure a scan looks at.
    std::vector<int> m_scanStart;
};

// Besides building the row set, this makes s the table's current staff and points m_StaffBlock at
// that staff's slice. Steps that work on a staff therefore call it first, even when they drop the
// result. The neighbour pointers are null above the first staff and below the last one.
StaffRowSet CSignDriver::Rows(int s)
{
    SetCurrentStaff(m_table, s);
    m_lists.m_StaffBlock = m_lists.m_StaffBlocks.subspan(static_cast<std::size_t>(s) * kStaffBlockValues,
                                                         kStaffBlockValues);
    return StaffRowSet{s, &Staff(s), s > 0 ? &Staff(s - 1) : nullptr, s + 1 < m_nStaves ? &Staff(s + 1) : nullptr};
}

void CSignDriver::ClearColumns()
{
    // A RectList is a view on the span it is given, so clearing a temporary one empties the list
    // itself. The excluded boxes and the chord diagrams are left alone, because they must outlast
    // a single staff.
    for (const auto& list : {m_lists.m_Strokes, m_lists.m_AboveColumns, m_lists.m_StaffColumns, m_lists.m_BelowColumns})
        RectList(list).Clear();
}

bool CSignDriver::Allocate()
{
    // The extra blocks let the barline walk use index Count(), the stretch after the last barline,
    // which lies one past the last barline row.
    if (!m_signatureBlock.Take(sizeof(SignatureBlock) * static_cast<std::size_t>(m_nMaxBars + kExtraBlocks))) {
        ShowMemoryMessage(IDS_REC_SIGNS_MEMORY);
        return false;
    }
    m_signs = m_signatureBlock.As<SignatureBlock>();
    const std::size_t projection =
        kProjectionPerSide * static_cast<std::size_t>(std::max(m_page.Width(), m_page.Height()));
    // The sizes stand in the order in which SignWorkBuffers takes the spans below. It is filled by
    // position, so a change of order here must be made there too.
    const std::size_t sizes[kLists] = {kColumnListValues, kColumnListValues, kColumnListValues,
                                       kColumnListValues, projection,        projection,
                                       kColumnListValues, kColumnListValues, kTableRows * kStaffBlockValues,
                                       kGapBlocks * kStaffBlockValues};
    std::span<std::int16_t> spans[kLists];
    for (int i = 0; i < kLists; ++i) {
        // A failure part way needs no cleanup here: the blocks already taken are freed when the
        // driver is destroyed.
        if (!m_listBlocks[static_cast<std::size_t>(i)].Take(sizes[i] * sizeof(std::int16_t))) {
            ShowMemoryMessage(IDS_REC_CHORDS_MEMORY);
            return false;
        }
        spans[i] = m_listBlocks[static_cast<std::size_t>(i)].As<std::int16_t>();
    }
    m_lists = SignWorkBuffers{spans[0], spans[1], spans[2], spans[3], spans[4],
                              spans[5], spans[6], spans[7], spans[8], spans[9], {}};
    // Zero-filled memory is not yet a valid list. The first value of each slice must hold the
    // header size, which marks the list as empty.
    for (int s = 0; s < m_nStaves; ++s)
        m_lists.m_StaffBlocks[static_cast<std::size_t>(s) * kStaffBlockValues] = kRectListHeader;
    // The bound is inclusive because there is one gap more than there are staves: 3 staves use
    // slices 0 to 3.
    for (int g = 0; g <= m_nStaves; ++g)
        m_lists.m_GapBlocks[static_cast<std::size_t>(g) * kStaffBlockValues] = kRectListHeader;
    return true;
}

void CSignDriver::NumberStaves()
{
    if (GetCursorLevel(m_context, 0) >= SL_SYSTEM)
        UnselectSystem(m_context, 0);
    for (std::size_t i = 0; i < m_systems.size() && SelectSystem(m_context, 0, static_cast<int>(i)) != 0; ++i) {
        // A system without a staff table is skipped, but it is still unselected below so that the
        // next selection starts from page level.
        if (SystemStaffTable* entries = GetStaffTable(m_context, 0))
            NumberStaveSlots(*entries);
        UnselectSystem(m_context, 0);
    }
}

void CSignDriver::StartClefs()
{
    NumberStaves();
    SignatureBlock& start = Block(0);
    for (int s = 0; s < m_nStaves; ++s) {
        // Called only for its side effects: the clef search works on the current staff and its
        // slice of the lists.
        Rows(s);
        SRect& rect = start.rects[s].m_Slots[kSignatureClefSlot];
        const int code = RecognizeStartClef(m_page, rect, m_lists, Staff(s), s);
        start.clef[s] = static_cast<std::int16_t>(code);
        if (code == 0)
            continue;
        // This comes before the clef is handed over, so that the localizer gets the rectangle as
        // it stands after this step.
        ExtendClefOverItsTail(m_page, rect, m_lists.m_Profile, rect.bottom - rect.top);
        LocAddClef(m_localizer, s, &rect, code);
    }
}

void CSignDriver::StartKeys()
{
    SignatureBlock& start = Block(0);
    for (int s = 0; s < m_nStaves; ++s) {
        const StaffRowSet rows = Rows(s);
        SignatureRects& rects = start.rects[s];
        SRect& clef = rects.m_Slots[kSignatureClefSlot];
        const StaffBreakpoint& first = Staff(s).Breaks[0];
        // Without a clef the key search still needs a place to start: a box of no width at the
        // staff's left end, from the top line to the bottom line.
        if (start.clef[s] == 0)
            SetSRect(clef, first.x, first.y[0], first.x, first.y[4]);
        // The strict walk stops at a time signature.
        KeySignatureBoxes record{};
        record[0] = clef;
        const int code = FindKeySignature(m_page, 1, static_cast<std::uint16_t>(start.clef[s]),
                                          clef.right, clef.bottom, record, rows, m_lists,
                                          &TimeSignatureAt);
        start.key[s] = static_cast<std::int16_t>(code);
        if (code == 0) {
            // Without a key the first key slot repeats the clef's box, so it holds a real position
            // instead of zeros.
            rects.m_Slots[kSignatureFirstKeySlot] = clef;
            continue;
        }
        for (int k = 0; k < kKeyAccidentals; ++k)
            rects.m_Slots[kSignatureFirstKeySlot + k] = record[static_cast<std::size_t>(k)];
        // The code is taken apart here: 0x203 gives 1 for the flats bit and 3 for the count, so
        // three flats; 0x003 gives three sharps.
        LocAddKeySignature(m_localizer, s, (code >> kKeyFlatsShift) & 1, code & kKeyCountMask,
                           &rects.m_Slots[kSignatureFirstKeySlot]);
    }
}

// Reads the time signatures of one block system by system, so that the staves of a system are
// judged together. The block's keys must be set by then. The rectangles are passed as a view and
// change in place, while keys and times go through int copies, and the times are stored back
// afterwards.
void CSignDriver::TimesOfBlock(int b)
{
    SignatureBlock& block = Block(b);
    for (const PageSystem& system : m_systems) {
        std::vector<int> keys(static_cast<std::size_t>(system.count));
        std::vector<int> times(static_cast<std::size_t>(system.count));
        for (int i = 0; i < system.count; ++i)
            keys[static_cast<std::size_t>(i)] = block.key[system.first + i];
        RecognizeSystemTimeSignatures(
            m_page, m_localizer,
            SystemSignatures{system.first,
                             std::span<SignatureRects>(block.rects + system.first, static_cast<std::size_t>(system.count)),
                             keys, times},
            m_lists);
        for (int i = 0; i < system.count; ++i)
            block.time[system.first + i] = static_cast<std::uint16_t>(times[static_cast<std::size_t>(i)]);
    }
}

// Finds where the opening signs of each system end and stores that in barline row 1 of its staves,
// so that their first measures start at one x. If two staves end at 120 and 138, both get 138. It
// needs the clefs, keys and times of block 0.
void CSignDriver::SignatureEnds()
{
    const SignatureBlock& start = Block(0);
    for (const PageSystem& system : m_systems) {
        int e = 0;
        for (int s = system.first; s < system.first + system.count; ++s) {
            const SignatureRects& rects = start.rects[s];
            const int k = start.key[s] & kKeyCountMask;
            int right = rects.m_Slots[kSignatureClefSlot].right;
            // The signs stand in the order clef, key, time, so the last one present gives the end.
            // A key of k accidentals ends with slot k, and the count is capped to stay inside the
            // key slots.
            if (rects.m_Slots[kSignatureTimeSlot].right > 0)
                right = rects.m_Slots[kSignatureTimeSlot].right;
            else if (k != 0)
                right = rects.m_Slots[std::min(k, kKeyAccidentals)].right;
            e = std::max(e, right);
        }
        for (int s = system.first; s < system.first + system.count; ++s)
            if (BarCount(s) > 1)
                Bars(s).rows[1].right = static_cast<std::int16_t>(e);
    }
}

void CSignDriver::MeasureStarts(int s)
{
    const StaffRowSet rows = Rows(s);
    // Cleared once per staff and not per measure, because ScanMeasureBands appends a new batch for
    // each measure.
    ClearColumns();
    const SignatureRects& start = Block(0).rects[s];
    const int h = Height(s);
    BarlineBlock& bars = Bars(s);
    const int first = m_scanStart[static_cast<std::size_t>(s)];
    const int x = std::max({start.m_Slots[0].right, start.m_Slots[7].right, start.m_Slots[8].right});
    // A barline that ends within an eighth of the staff height of the staff's start belongs to the
    // opening, so its right edge moves to the end of the signs. With a height of 80 and a start at
    // 100, an edge at 105 is moved and one at 110 is not.
    if (first > 0 && first < bars.Count() && bars.rows[first].right - Staff(s).XStart < h / 8)
        bars.rows[first].right = static_cast<std::int16_t>(x);
    for (int m = std::max(first, 1); m <= bars.Count(); ++m) {
        MeasureBands bands{};
        bands.m_Leading = start.m_Slots[kSignatureTimeSlot];
        if (GetMeasureBands(m_page, m, rows, m_samples, bands, bars) == 0)
            break;
        // New signs stand close behind the barline, so only the start of the measure is scanned.
        // With a height of 80, a measure 700 wide is cut to 160. The limit is taken from the above
        // band and given to all three, which keeps their columns comparable.
        const int right = std::min<int>(bands.m_Above.left + kMeasureScanHeights * h, bands.m_Above.right);
        for (SRect* band : {&bands.m_Above, &bands.m_Staff, &bands.m_Below})
            band->right = static_cast<std::int16_t>(right);
        ScanMeasureBands(m_page, rows, m_lists, bands);
    }
}

// Walks the staff's barlines from left to right. Each block starts as a copy of the one before and
// is then overwritten with what its barline shows, so the order of the walk matters. It reads the
// columns that MeasureStarts left in the lists for the same staff.
void CSignDriver::BarlineChanges(int s)
{
    const StaffRowSet rows = Rows(s);
    BarlineBlock& bars = Bars(s);
    const int count = bars.Count();
    const int h = Height(s);
    const int unit = m_page.RecUnit();
    const StaffBreakpoint& first = Staff(s).Breaks[0];
    for (int b = 1; b <= count && b < static_cast<int>(m_signs.size()); ++b) {
        SignatureBlock& prev = Block(b - 1);
        SignatureBlock& block = Block(b);
        block.clef[s] = prev.clef[s];
        block.time[s] = prev.time[s];
        block.rects[s] = prev.rects[s];
        block.key[s] = 0;
        // The block before may hold 0 merely because its barline showed no change, so the walk
        // goes back to the last nonzero key. With 0x203 in block 0 and 0 in block 1, block 2
        // starts from 0x203. A negative code ends the walk too, but counts as no key.
        for (int j = b - 1; j >= 0; --j)
            if (Block(j).key[s] != 0) {
                block.key[s] = Block(j).key[s] < 0 ? 0 : Block(j).key[s];
                break;
            }
        int p = block.rects[s].m_Slots[kSignatureTimeSlot].right;
        // A right edge below -1 is a position stored with its sign turned, so -340 is read as 340;
        // -1 itself is kept.
        if (p < -1)
            p = -p;
        int x = 0;
        if (b < count) {
            x = bars.rows[b].right;
        } else {
            // After the last barline the stretch runs to the staff's end. If less than a quarter
            // of the staff height is left there, the last barline closes the staff and the walk is
            // over.
            x = Staff(s).XEnd;
            if (b < kBarlineRowsPerStaff && x - bars.rows[b - 1].right < h / 4)
                break;
        }
        const int d = x - p;
        // A clef change is looked for only where more than three quarters of the staff height is
        // free: with a height of 80, more than 40 + 20 = 60 pixels.
        if (d > (h >> 1) + (h >> 2)) {
            SRect gap{};
            SetSRect(gap, p, first.y[0], x, first.y[4]);
            RecognizeClefChange(m_page, m_localizer, gap, m_lists, s);
        }
        // From here on the clef slot holds a strip one unit wide just behind the barline, from
        // which the search for a new key and time sets out. The inherited clef box is no longer
        // needed.
        SetSRect(block.rects[s].m_Slots[kSignatureClefSlot], x, first.y[0], x + unit, first.y[4]);
        // The barline lies left of the end of the last time signature, so there is no room for
        // signs of its own. At the first barline with room, the inherited key and time are kept
        // without a search.
        if (d < 0) {
            block.key[s] = 0;
            block.time[s] = 0;
        } else if (b >= 2) {
            ::BarlineSigns signs{s, x, block.clef[s], block.key[s], 0, 0};
            if (RecognizeSignatureChange(m_page, m_localizer, signs, block.rects[s], rows, m_lists) == 0) {
                block.key[s] = 0;
                block.time[s] = 0;
            } else {
                block.key[s] = static_cast<std::int16_t>(signs.keyCode);
                block.time[s] = static_cast<std::uint16_t>(signs.timeCode);
            }
        }
    }
}

void CSignDriver::BarlineTimes()
{
    if (m_nMaxBars <= 1)
        return;
    // Repeats the time search for each barline with the staves of a system taken together, using
    // the keys that BarlineChanges stored and replacing its times. Barline edges are only ever
    // moved to the right, so the measure behind starts after the signs.
    for (int j = 1; j < m_nMaxBars && j < static_cast<int>(m_signs.size()); ++j) {
        TimesOfBlock(j);
        for (int s = 0; s < m_nStaves; ++s) {
            const int right = Block(j).rects[s].m_Slots[kSignatureTimeSlot].right;
            const int row = kFirstBar + j;
            if (right > 0 && row > 0 && row < Bars(s).Count())
                Bars(s).rows[row].right = static_cast<std::int16_t>(std::max<int>(Bars(s).rows[row].right, right));
        }
    }
}

void CSignDriver::ChordDiagrams()
{
    const RectList chords(m_lists.m_ChordDiagrams);
    for (const PageSystem& system : m_systems) {
        ClearColumns();
        // Only the bands of the system's top staff are scanned for diagrams.
        const StaffRowSet rows = Rows(system.first);
        if (SelectStaveByPageIndex(m_context, 0, system.first) != 0) {
            MeasureBands bands{};
            GetStaffBands(m_page, rows, m_samples, bands);
            ChordDiagramScan scan{m_page, m_localizer, m_context, 0, rows, m_lists,
                                  m_job.m_Settings.m_nFretboardStrings};
            ScanChordDiagrams(scan, bands);
        }
        // The first values behind the header serve as an index by staff: each staff of the system
        // gets the list's end after its system was scanned. The boxes of a system thus lie between
        // the end stored for the system before and its own. A system without diagrams repeats the
        // earlier end.
        for (int s = system.first; s < system.first + system.count; ++s)
            m_lists.m_ChordDiagrams[static_cast<std::size_t>(kRectListHeader + s)] =
                static_cast<std::int16_t>(chords.End());
    }
    // The later steps walk the page's systems from the page.
    if (GetCursorLevel(m_context, 0) >= SL_SYSTEM)
        UnselectSystem(m_context, 0);
}

void CSignDriver::StemCandidates(int s)
{
    const StaffRowSet rows = Rows(s);
    StaffRecord& staff = Staff(s);
    const int h = Height(s);
    // Two cut limits for the stems, a rounded quarter of the staff height plus about 1/32 and 1/16
    // of it. A height of 80 gives 20 + 3 = 23 and 20 + 5 = 25.
    const int t1 = ((h + 2) >> 2) + ((h + 16) >> 5);
    const int t2 = ((h + 2) >> 2) + ((h + 8) >> 4);
    ClearColumns();
    BarlineBlock& bars = Bars(s);
    const int unit = m_page.RecUnit();
    int scanEnd = bars.Count();
    if (bars.Count() <= 1) {
        // A staff with at most one barline still gets a measure to its end.
        BarlineRow& row = bars.rows[2];
        row = bars.rows[1];
        // The made-up barline covers the last two units of the staff: with an end at 1200 and a
        // unit of 4, it runs from 1192 to 1200. Count() stays as it is, so only scanEnd lets the
        // loop below reach it.
        row.left = static_cast<std::int16_t>(staff.XEnd - kSyntheticBarUnits * unit);
        row.right = static_cast<std::int16_t>(staff.XEnd);
        scanEnd = bars.Count() + 1;
    }
    const int firstBar = OpensWithBarline(s) ? kFirstBar + 1 : kFirstBar;
    const SRect& time = Block(0).rects[s].m_Slots[kSignatureTimeSlot];
    for (int m = firstBar; m <= scanEnd; ++m) {
        MeasureBands bands{};
        // The leading part runs from the staff's start to the end of the opening signs that
        // SignatureEnds stored in row 1. Without a barline it has no width.
        SetSRect(bands.m_Leading, staff.XStart, time.top, bars.Count() > 1 ? bars.rows[1].right : staff.XStart,
                 time.bottom);
        if (GetMeasureBands(m_page, m, rows, m_samples, bands, bars) == 0)
            break;
        LocMergeRects(m_localizer, m_page, rows, m_lists, bands.m_Above, bands.m_Staff, bands.m_Below, s);
    }
    // The line below the page's first staff (text or signs) is cut into
    // components in list 3, which goes to the localizer with the stave.
    for (const auto& list : {m_lists.m_AboveColumns, m_lists.m_StaffColumns, m_lists.m_BelowColumns})
        RectList(list).Clear();
    if (s == 0)
        for (int m = kFirstBar; m <= bars.Count(); ++m) {
            MeasureBands bands{};
            if (GetMeasureBands(m_page, m, rows, m_samples, bands, bars) == 0)
                break;
            ScanBandComponents(m_page, kBandBelow, bands, rows, m_lists);
        }
    // Only the staff columns are emptied again; the below columns keep the components found above
    // until the candidates are loaded.
    RectList(m_lists.m_StaffColumns).Clear();
    try {
        // The parameters must be set before the candidates are loaded. A failure is caught here so
        // that it costs this stave its stems and not the whole page its result.
        LocSetStaveParams(m_localizer, s, &staff, &m_page.Descriptor(), t1, t2);
    } catch (const CLocExc_BadStaveParamsCut&) {
        // A staff of fewer than 2 breakpoints: the stave stays without stems.
        return;
    }
    LocLoadStemCandidates(m_localizer, m_page, s, m_lists);
}

void CSignDriver::LocalizerPasses()
{
    LocMarkSystemBoundaries(m_localizer, m_context, 0);
    LocPrepareStaves(m_localizer, m_page);
    LocRunPasses(m_localizer, m_page);
    ProgressSetPos(kProgressAfterPasses);
    // Measured once the passes have settled the heads, and stored before the masking step, which
    // is handed the job.
    m_job.m_nStaveValue = LocMeanHeadWidth(m_localizer);
    LocMaskRecognised(m_localizer, m_page, m_job, m_table);
    LocScanSigns(m_localizer, m_page, m_table);
    LocReconcileMarks(m_localizer);
    LocFindLineSymbols(m_localizer, m_page, m_table);
    ProgressSetPos(kProgressBeforeOutput);
    LocWriteToScore(m_localizer, m_context, 0);
}

// Each step builds on the one before: the barline maximum sizes the tables, the systems are needed
// to number the staves, keys start from the clefs, times use the keys, and the signature ends need
// all three. Returns 0 when memory runs out or the progress call asks to stop.
int CSignDriver::Run()
{
    for (int s = 0; s < m_nStaves; ++s)
        m_nMaxBars = std::max(m_nMaxBars, BarCount(s));
    if (!Allocate())
        return 0;
    m_systems = PageSystems(m_context, m_nStaves);
    ClassifySignCandidates(m_page, m_table, m_localizer);
    StartClefs();
    StartKeys();
    TimesOfBlock(0);
    SignatureEnds();
    m_scanStart.assign(static_cast<std::size_t>(m_nStaves), kFirstBar + 1);
    RectList chords(m_lists.m_ChordDiagrams);
    // The list stays empty during the measure scans, which leave its boxes out of their columns;
    // diagrams are added only in ChordDiagrams.
    chords.Clear();
    for (int s = 0; s < m_nStaves; ++s) {
        // These two must alternate staff by staff, since the next MeasureStarts clears the columns
        // that BarlineChanges reads.
        MeasureStarts(s);
        m_scanStart[static_cast<std::size_t>(s)] = OpensWithBarline(s) ? kFirstBar + 1 : kFirstBar;
        BarlineChanges(s);
    }
    BarlineTimes();
    RectList(m_lists.m_Excluded).Clear();
    std::fill(m_lists.m_ChordDiagrams.begin(), m_lists.m_ChordDiagrams.begin() + kChordDiagramRects, 0);
    // New boxes are appended behind the zeroed index values; without moving the end, the first
    // diagrams would overwrite the index by staff.
    chords.SetEnd(kChordDiagramRects);
    chords.SetBatchStart(kChordDiagramRects);
    ChordDiagrams();
    ClearColumns();
    // A stop here comes before anything recognised is written to the score by LocWriteToScore.
    if (ProgressDeltaPos(kProgressAfterSigns) == 0)
        return 0;
    for (int s = 0; s < m_nStaves; ++s)
        StemCandidates(s);
    LocalizerPasses();
    return 1;
}

} // namespace

int RecognizeSigns(CRecognitionPage& page, CLocalizer& localizer, ScoreContext* context, PageStaffTable& table,
                   PageBarlines& barlines, RecognitionJob& job)
{
    int result = 0;
    localizer.SetSettings(job.m_Settings);
    try {
        // The driver lives inside the try block, so its work memory is freed before a handler runs
        // or the localizer is released.
        CSignDriver driver(page, localizer, context, table, barlines, job);
        result = driver.Run();
    } catch (const CLocExc&) {
        // A localizer failure no pass caught: the page is given up.
        result = 0;
    } catch (const CLocExc_BadNum&) {
        result = 0;
    } catch (const CLocLostLocalizerAllocateError&) {
        result = 0;
    }
    // Reached after success, after an early 0 and after the failures caught above, so the
    // localizer's data is released on each of these ways out.
    LocFree(localizer);
    return result;
}
