#include "recognition/pages/runs/kept_runs.h"

#include "platform/whole_mappings.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// The bytes of the image the builders read: every padded row.
std::size_t ImageBytes(const PageDescriptor& descriptor)
{
    if (descriptor.m_nBytesPerRow <= 0 || descriptor.m_nHeight <= 0)
        return 0;
    return static_cast<std::size_t>(descriptor.m_nBytesPerRow) * static_cast<std::size_t>(descriptor.m_nHeight);
}

bool SameLayout(const PageDescriptor& a, const PageDescriptor& b)
{
    return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight && a.m_nBytesPerRow == b.m_nBytesPerRow &&
           a.m_nWhiteIsOne == b.m_nWhiteIsOne;
}

// Turns the pixels [start, end) of `row` (the most significant bit of a
// byte the leftmost pixel) to their other colour.
void InvertPixels(std::uint8_t* row, int start, int end)
{
    if (end <= start)
        return;
    const int first = start >> 3;
    const int last = (end - 1) >> 3;
    const auto from = static_cast<std::uint8_t>(0xFFu >> (start & 7));
    const auto upTo = static_cast<std::uint8_t>(0xFFu << (7 - ((end - 1) & 7)));
    if (first == last) {
        row[first] ^= static_cast<std::uint8_t>(from & upTo);
        return;
    }
    row[first] ^= from;
    for (int i = first + 1; i < last; ++i)
        row[i] ^= 0xFFu;
    row[last] ^= upTo;
}

// Whether `bits`, laid out as `descriptor` says, hold exactly the pixels of
// the row records from `record` on, one a row from the top: each row is
// drawn from its black runs on white and compared, up to the first that
// differs. The records encode every bit of a padded row, so the answer is
// that of comparing the image bytes themselves.
bool RowsDrawnAre(const PageDescriptor& descriptor, const std::uint8_t* bits, const std::int16_t* record)
{
    const int rowBytes = descriptor.m_nBytesPerRow;
    const int length = rowBytes * 8;
    const std::uint8_t white = descriptor.m_nWhiteIsOne != 0 ? 0xFF : 0x00;
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < descriptor.m_nHeight; ++y, record = NextRunRecord(record)) {
        std::fill(drawn.begin(), drawn.end(), white);
        const std::int16_t* boundaries = RunBoundaries(record);
        for (int pair = 0, pairs = RunPairs(record); pair < pairs; ++pair)
            InvertPixels(drawn.data(), boundaries[2 * pair], std::min<int>(boundaries[2 * pair + 1], length));
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(descriptor.m_nHeight - 1 - y) * rowBytes;
        if (std::memcmp(drawn.data(), row, drawn.size()) != 0)
            return false;
    }
    return true;
}

// Empties `values` and gives its block back to its resource.
template <class T> void Release(std::pmr::vector<T>& values)
{
    std::pmr::vector<T>(values.get_allocator()).swap(values);
}

} // namespace

CKeptPageRuns::CKeptPageRuns(std::pmr::memory_resource& memory)
{
    m_Kept.reserve(kKeptImages);
    for (std::size_t i = 0; i < kKeptImages; ++i)
        m_Kept.emplace_back(memory);
}

CKeptPageRuns::CKeptPageRuns() : CKeptPageRuns(platform::WholeMappings()) {}

bool CKeptPageRuns::Holds(const SKept& kept, const CRecognitionPage& page, const std::uint8_t* bits)
{
    const PageDescriptor& descriptor = page.Descriptor();
    // A row set whose build did not finish holds fewer rows than are drawn.
    if (!kept.held || ImageBytes(descriptor) == 0 || !SameLayout(kept.descriptor, descriptor) ||
        kept.rows.lines != descriptor.m_nHeight)
        return false;
    const std::int16_t* first = RowRecord(page, 0, kept.rows.words.data());
    return first != nullptr && RowsDrawnAre(descriptor, bits, first);
}

void CKeptPageRuns::KeepSet(SKeptSet& kept, const CRunSet& set)
{
    const std::int16_t* words = set.Base();
    kept.words.assign(words, words + (words != nullptr ? set.Used() : 0));
    kept.capacity = set.Capacity();
    kept.lines = set.IndexedLines();
}

bool CKeptPageRuns::RestoreSet(CRunSet& set, const SKeptSet& kept)
{
    const std::size_t bytes = kept.words.size() * sizeof(std::int16_t);
    // As a copy between sets: the buffer kept when large enough, else one
    // as large as the kept set's.
    if (set.Base() == nullptr || set.Capacity() < bytes) {
        if (!set.Allocate(std::max(kept.capacity, bytes)))
            return false;
    }
    if (bytes > 0)
        std::memcpy(set.Base(), kept.words.data(), bytes);
    set.SetUsed(static_cast<std::int64_t>(kept.words.size()));
    set.IndexRecords(kept.lines);
    return true;
}

void CKeptPageRuns::Forget(SKept& kept)
{
    kept.held = false;
    Release(kept.rows.words);
    Release(kept.columns.words);
    kept.lastUse = 0;
}

int CKeptPageRuns::Rebuild(CRecognitionPage& page, const std::uint8_t* bits)
{
    for (SKept& kept : m_Kept) {
        if (bits == nullptr || !Holds(kept, page, bits))
            continue;
        if (!RestoreSet(page.RowRuns(), kept.rows) || !RestoreSet(page.ColumnRuns(), kept.columns))
            break; // out of memory: encoded below instead
        kept.lastUse = ++m_nUses;
        return 1;
    }
    if (RebuildPageRuns(page, bits) == 0)
        return 0;
    Keep(page, bits);
    return 1;
}

void CKeptPageRuns::Keep(const CRecognitionPage& page, const std::uint8_t* bits)
{
    const PageDescriptor& descriptor = page.Descriptor();
    if (bits == nullptr || ImageBytes(descriptor) == 0)
        return;
    SKept& oldest = *std::min_element(m_Kept.begin(), m_Kept.end(),
                                      [](const SKept& a, const SKept& b) { return a.lastUse < b.lastUse; });
    try {
        oldest.descriptor = descriptor;
        oldest.lastUse = ++m_nUses;
        KeepSet(oldest.rows, page.RowRuns());
        KeepSet(oldest.columns, page.ColumnRuns());
        oldest.held = true;
    } catch (const std::bad_alloc&) {
        Forget(oldest); // not kept; the page's own sets are whole
    }
}

void CKeptPageRuns::Clear()
{
    for (SKept& kept : m_Kept)
        Forget(kept);
    m_nUses = 0;
}
