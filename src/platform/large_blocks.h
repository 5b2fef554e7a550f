#pragma once
// Blocks of a megabyte and more (page images, their masks and run tables,
// song arrays) are given mappings of their own, which go back to the system
// when freed. Left to itself the C library raises that threshold to the
// largest block freed so far (up to 32 MB): after the first recognised page
// such blocks came from the heap, and the gaps they left kept it resident,
// so that the memory after ten pages stood 5 MB above that after the first
// while the blocks in use had grown by 0.1 MB.

namespace platform
{

// Fixes the threshold for the process; false when the C library refuses.
bool KeepLargeBlocksInTheirOwnMappings();

} // namespace platform
