#include "support/stave_images.h"

#include "platform/memory_block.h"
#include "store/stave_walk.h"

std::vector<StaveImage> StaveImagesOf(ScoreContext& context)
{
    std::vector<StaveImage> staves;
    ForEachStaveHandle(context, [&staves](HBLOCK stave) {
        const auto* block = static_cast<const std::uint8_t*>(platform::BlockLock(stave));
        staves.push_back(
            {stave, std::vector<std::uint8_t>(block, block + platform::BlockSize(stave))});
        platform::BlockUnlock(stave);
    });
    return staves;
}
