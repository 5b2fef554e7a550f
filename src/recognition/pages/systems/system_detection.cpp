/*
 * Runs the detection steps over one shared count buffer and carries their results in the staff
 * table; the right-end step reads join flags set by the left-end steps, so the order matters.
 */
#include "recognition/pages/systems/system_detection.h"

#include "images/image_memory.h"
#include "platform/message_box.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/systems/system_detection_steps.h"

#include <algorithm>

namespace
{

void ShowSystemsMemory()
{
    platform::ShowMessage(IDS_REC_SYSTEMS_MEMORY, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
}

} // namespace

int RightmostColumnAtLeast(int threshold, const BarWindow& window, std::span<const std::int16_t> counts)
{
    // Bounds the scan by both window and buffer. With left 100, counts 0, 5, 7, 2 and threshold 5
    // the result is 102; threshold 8 gives 99.
    const int width = std::min<int>(window.Width(), static_cast<int>(counts.size()));
    for (int i = width - 1; i >= 0; --i)
        if (counts[static_cast<std::size_t>(i)] >= threshold)
            return window.left + i;
    return window.left - 1;
}

int GetSystems(const CRecognitionPage& page, PageStaffTable& table)
{
    const int width = page.Width();
    ImageBlock<std::int16_t> buffer =
        width > 0 ? ImageAllocBlock<std::int16_t>(static_cast<std::size_t>(width), true) : nullptr;
    // A page of zero width also ends here, with the table still untouched.
    if (buffer == nullptr) {
        ShowSystemsMemory();
        return 0;
    }
    const std::span<std::int16_t> counts(buffer.get(), static_cast<std::size_t>(width));
    FindLeftConnectors(page, table, counts);
    if (!FindStaffConnectors(page, table, counts)) {
        // Step 1 has already rewritten flags and left ends, and they stay changed on this failure.
        ShowSystemsMemory();
        return 0;
    }
    FindRightConnectors(page, table, counts);
    MarkStaffGroups(table);
    if (table.Count % 2 == 0)
        PairStaves(table);
    return 1;
}
