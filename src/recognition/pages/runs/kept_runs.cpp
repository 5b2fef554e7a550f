#include "recognition/pages/runs/kept_runs.h"

#include "platform/whole_mappings.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"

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

// The records `set` indexed: its lines from the first up to the first
// without an offset.
int IndexedLines(const CRunSet& set)
{
    int lines = 0;
    while (set.RecordOffset(lines) >= 0)
        ++lines;
    return lines;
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

bool CKeptPageRuns::Holds(const SKept& kept, const PageDescriptor& descriptor, const std::uint8_t* bits)
{
    const std::size_t bytes = ImageBytes(descriptor);
    return bytes > 0 && kept.bits.size() == bytes && SameLayout(kept.descriptor, descriptor) &&
           std::memcmp(kept.bits.data(), bits, bytes) == 0;
}

void CKeptPageRuns::KeepSet(SKeptSet& kept, const CRunSet& set)
{
    const std::int16_t* words = set.Base();
    kept.words.assign(words, words + (words != nullptr ? set.Used() : 0));
    kept.capacity = set.Capacity();
    kept.lines = IndexedLines(set);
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
    Release(kept.bits);
    Release(kept.rows.words);
    Release(kept.columns.words);
    kept.lastUse = 0;
}

int CKeptPageRuns::Rebuild(CRecognitionPage& page, const std::uint8_t* bits)
{
    const PageDescriptor& descriptor = page.Descriptor();
    for (SKept& kept : m_Kept) {
        if (bits == nullptr || !Holds(kept, descriptor, bits))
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
    const std::size_t bytes = ImageBytes(descriptor);
    if (bits == nullptr || bytes == 0)
        return;
    SKept& oldest = *std::min_element(m_Kept.begin(), m_Kept.end(),
                                      [](const SKept& a, const SKept& b) { return a.lastUse < b.lastUse; });
    try {
        oldest.bits.assign(bits, bits + bytes);
        oldest.descriptor = descriptor;
        oldest.lastUse = ++m_nUses;
        KeepSet(oldest.rows, page.RowRuns());
        KeepSet(oldest.columns, page.ColumnRuns());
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
