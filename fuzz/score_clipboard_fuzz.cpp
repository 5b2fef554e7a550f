// Score clipboard blocks come from any process that writes the clipboard.
// Arbitrary bytes are walked by the block reader: it must refuse them with a
// fault or give a layout whose every part lies within the bytes, and never
// read past them.

#include "editops/score_clipboard_walker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void requireWithin(std::size_t offset, std::size_t length, std::size_t size)
{
    if (offset > size || length > size - offset)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ScoreClipboardLayout layout;
    ClipboardError error;
    if (!WalkScoreClipboard(data, size, layout, error)) {
        if (error.m_eFault == ClipboardFault::None || error.m_sText.empty())
            std::abort();
        return 0;
    }
    requireWithin(layout.m_nEndMark, 1, size);
    if (layout.m_nEndMark + 1 != size)
        std::abort();
    for (const ClipboardStaffContent& content : layout.m_aStaffContents) {
        requireWithin(content.m_nRecordsOffset, content.m_nRecordsLength, size);
        for (const ClipboardRecordSpan& record : content.m_aRecords)
            requireWithin(record.m_nOffset, record.m_nLength, size);
    }
    auto staves = [size](const ClipboardSystem& system) {
        requireWithin(system.m_nImageOffset, 596, size);
        for (const ClipboardStave& stave : system.m_aStaves)
            requireWithin(stave.m_nOffset, stave.m_nSize, size);
    };
    for (const ClipboardSystem& system : layout.m_aSystems)
        staves(system);
    for (const ClipboardPage& page : layout.m_aPages)
        for (const ClipboardSystem& system : page.m_aSystems)
            staves(system);
    return 0;
}
