#pragma once
// Every stave block of a version, with its handle, in tree order: what a
// test compares to see that staves came back, and in which blocks.

#include "store/score_tree.h"

#include <cstdint>
#include <vector>

struct StaveImage {
    HBLOCK handle;
    std::vector<std::uint8_t> bytes; // the whole block, as large as it is
    bool operator==(const StaveImage&) const = default;
};

std::vector<StaveImage> StaveImagesOf(ScoreContext& context);
