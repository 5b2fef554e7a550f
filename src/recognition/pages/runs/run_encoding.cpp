/*
 * Reserves buffer space ahead of encoding, so that a builder can write a whole line without
 * testing the room at each boundary.
 */
#include "recognition/pages/runs/run_encoding.h"

#include "platform/message_box.h"
#include "recognition/pages/page/recognition_strings.h"

#include <algorithm>
#include <string>

bool EnsureRunSpace(CRunSet& runs, std::int64_t used, std::int64_t wantFree, std::int64_t need,
                    std::size_t growBytes)
{
    const std::int64_t wanted = std::max(wantFree, need);
    // Capacity is in bytes, `used` in 16-bit words: 80000 bytes with 30000 words used leave 10000
    // free, short of a wanted 40000, so the buffer grows.
    while (static_cast<std::int64_t>(runs.Capacity() / 2) - used < wanted) {
        if (runs.Grow(growBytes))
            continue;
        platform::ShowMessage(platform::Message{
            IDS_REC_NOT_ENOUGH_MEMORY, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok,
            platform::MsgIcon::Error, {},
            "a run set of " + std::to_string(runs.Capacity()) + " bytes could not grow by " +
                std::to_string(growBytes)});
        return false;
    }
    return true;
}
