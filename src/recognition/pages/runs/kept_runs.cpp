#include "recognition/pages/runs/kept_runs.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"

#include <algorithm>
#include <cstring>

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

} // namespace

bool CKeptPageRuns::Holds(const SKept& kept, const PageDescriptor& descriptor, const std::uint8_t* bits)
{
    const std::size_t bytes = ImageBytes(descriptor);
    return bytes > 0 && kept.bits.size() == bytes && SameLayout(kept.descriptor, descriptor) &&
           std::memcmp(kept.bits.data(), bits, bytes) == 0;
}

int CKeptPageRuns::Rebuild(CRecognitionPage& page, const std::uint8_t* bits)
{
    const PageDescriptor& descriptor = page.Descriptor();
    for (SKept& kept : m_Kept) {
        if (bits == nullptr || !Holds(kept, descriptor, bits))
            continue;
        if (!page.RowRuns().CopyFrom(kept.rows) || !page.ColumnRuns().CopyFrom(kept.columns))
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
    oldest.bits.assign(bits, bits + bytes);
    oldest.descriptor = descriptor;
    oldest.lastUse = ++m_nUses;
    if (!oldest.rows.CopyFrom(page.RowRuns()) || !oldest.columns.CopyFrom(page.ColumnRuns()))
        oldest.bits.clear(); // not kept; the page's own sets are whole
}

void CKeptPageRuns::Clear()
{
    for (SKept& kept : m_Kept) {
        kept.bits.clear();
        kept.bits.shrink_to_fit();
        kept.rows.Free();
        kept.columns.Free();
        kept.lastUse = 0;
    }
    m_nUses = 0;
}
