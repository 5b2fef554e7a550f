#include "support/stave_images.h"

#include "platform/block_write_stamps.h"
#include "store/stave_walk.h"

std::vector<StaveImage> StaveImagesOf(ScoreContext& context)
{
    std::vector<StaveImage> staves;
    // Read without counting as a write, so that a test taking images does
    // not itself make the next snapshot read every stave again.
    ForEachStaveHandle(context, [&staves](HBLOCK stave) {
        const auto* block = static_cast<const std::uint8_t*>(platform::BlockLockRead(stave));
        staves.push_back(
            {stave, std::vector<std::uint8_t>(block, block + platform::BlockSize(stave))});
        platform::BlockUnlockRead(stave);
    });
    return staves;
}
