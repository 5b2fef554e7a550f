/*
 * Creates, tracks and closes open scores and allocates the zero-filled blocks their trees are
 * built from. NewScoreHeader gives a locked header and lists it as open, InitScoreHeader puts the
 * first version into it, and ReleaseScoreHeader takes it off the list and frees it. The list of
 * open headers serves the lookups and lets a scope check that the header it would restore still
 * exists. The current header is a separate pointer that creating a score does not change.
 */
#include "score_header.h"

#include "page_resolution.h"
#include "part_midi.h"
#include "platform/message_box.h"
#include "score_cursor.h"
#include "stave_block.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{

ScoreHeader* g_pCurrentHeader = nullptr;

std::vector<ScoreHeader*>& openHeaders()
{
    static std::vector<ScoreHeader*> headers;
    return headers;
}

// A tree node, zero-filled: packed into the block table's slabs like the
// staves rather than given by the C library, whose fresh memory the
// thousands of systems of a large score would fault in a small page at a
// time.
HBLOCK allocNode(std::size_t bytes)
{
    const HBLOCK handle = platform::BlockAllocUnfilled(bytes);
    void* node = handle != 0 ? platform::BlockLock(handle) : nullptr;
    if (node == nullptr) {
        platform::BlockFree(handle);
        ReportStoreAllocationFailure();
        return 0;
    }
    // Other code relies on the zeros: null version slots are skipped, and a cursor level of 0
    // tells ResetCursor that the record was never used.
    std::memset(node, 0, bytes);
    platform::BlockUnlock(handle);
    return handle;
}

void startRing(RingIndices& ring)
{
    ring.m_nOldest = 0;
    ring.m_nCurrent = 1;
    ring.m_nNewest = 1;
}

} // namespace

void ReportStoreAllocationFailure()
{
    platform::ShowMessage(IDS_SCORE_ALLOC_FAILED, IDS_MESSAGE_CAPTION, platform::MsgButtons::YesNo,
                          platform::MsgIcon::None);
}

HBLOCK NewScoreContext()
{
    return allocNode(sizeof(ScoreContext));
}
HBLOCK NewScorePart()
{
    return allocNode(sizeof(ScorePart));
}
HBLOCK NewScorePage()
{
    return allocNode(sizeof(ScorePage));
}
HBLOCK NewScoreSystem()
{
    return allocNode(sizeof(ScoreSystem));
}
HBLOCK NewStave()
{
    return allocNode(kNewStaveBlockSize);
}

void* LockScoreBlock(HBLOCK handle)
{
    void* address = platform::BlockLock(handle);
    if (address == nullptr)
        ReportStoreAllocationFailure();
    return address;
}

ScoreHeader* NewScoreHeader()
{
    const HBLOCK handle = allocNode(sizeof(ScoreHeader));
    if (handle == 0)
        return nullptr;
    auto* header = static_cast<ScoreHeader*>(LockScoreBlock(handle));
    if (header == nullptr) {
        platform::BlockFree(handle);
        return nullptr;
    }
    header->m_hSelf = handle;
    header->m_nUndoEnabled = 0;
    header->m_nRecordGate = 0;
    SetPageResolution(300);
    openHeaders().push_back(header);
    return header;
}

ScoreContext* InitScoreHeader(ScoreHeader* header)
{
    if (header == nullptr)
        return nullptr;
    // Both steps that can fail come before the header is written, so a failed call leaves it
    // unchanged.
    const HBLOCK handle = NewScoreContext();
    if (handle == 0)
        return nullptr;
    auto* context = static_cast<ScoreContext*>(LockScoreBlock(handle));
    if (context == nullptr) {
        platform::BlockFree(handle);
        return nullptr;
    }
    header->m_nSlotToFree = 0;
    // Versions live in the slots after the oldest up to the newest, so 0 and 1 describe a ring
    // whose one version is in slot 1.
    header->m_nOldestSlot = 0;
    header->m_nActiveSlot = 1;
    header->m_nNewestSlot = 1;
    header->m_ahVersions[1] = handle;
    header->m_apVersions[1] = context;

    startRing(header->m_Actions);
    header->m_awActions[1] = 16;
    startRing(header->m_TempFiles);
    startRing(header->m_CursorSets);
    startRing(header->m_Snapshots);
    header->m_ahSnapshots[1] = 0;
    header->m_anSnapshotSlots[1] = -1;

    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        ResetCursor(context, cursor);
    context->m_nControllerLength = 0;
    context->m_hControllerData = 0;
    context->m_pControllerData = nullptr;
    ResetMidiBookkeeping(context);
    return context;
}

ScoreHeader* FindHeaderOfVersion(const ScoreContext* context)
{
    // Empty slots hold null, so a null version would match the first header that has one.
    if (context == nullptr)
        return nullptr;
    for (ScoreHeader* header : openHeaders()) {
        const auto& versions = header->m_apVersions;
        if (std::find(std::begin(versions), std::end(versions), context) != std::end(versions))
            return header;
    }
    return nullptr;
}

void ForEachScoreHeader(const std::function<void(ScoreHeader&)>& visit)
{
    // The visitor must not open or close a score, since either changes the list being walked.
    for (ScoreHeader* header : openHeaders())
        visit(*header);
}

void ForEachVersion(ScoreHeader& header, const std::function<void(ScoreContext&)>& visit,
                    bool withScratch)
{
    // The end test follows the visit so that the newest slot is included and the walk can wrap:
    // with eight slots, oldest 6 and newest 1, it takes 7, 0 and 1.
    for (int slot = (header.m_nOldestSlot + 1) % kVersionRing;; slot = (slot + 1) % kVersionRing) {
        if (header.m_apVersions[slot] != nullptr)
            visit(*header.m_apVersions[slot]);
        if (slot == header.m_nNewestSlot)
            break;
    }
    if (withScratch && header.m_apVersions[kScratchSlot] != nullptr)
        visit(*header.m_apVersions[kScratchSlot]);
}

void ReleaseScoreHeader(ScoreHeader* header)
{
    if (header == nullptr)
        return;
    auto& headers = openHeaders();
    headers.erase(std::remove(headers.begin(), headers.end(), header), headers.end());
    if (g_pCurrentHeader == header)
        g_pCurrentHeader = nullptr;
    // The handle is stored inside the block it names, so it is copied out before the block is
    // unlocked and freed. The loop runs until BlockUnlock reports no lock left, which includes the
    // one NewScoreHeader took.
    const HBLOCK self = header->m_hSelf;
    while (platform::BlockUnlock(self)) {
    }
    platform::BlockFree(self);
}

void FreeControllerData(ScoreContext* context)
{
    if (context == nullptr)
        return;
    if (context->m_hControllerData != 0) {
        while (platform::BlockUnlock(context->m_hControllerData)) {
        }
        platform::BlockFree(context->m_hControllerData);
    }
    // With the handle cleared, a second call finds nothing to free.
    context->m_hControllerData = 0;
    context->m_pControllerData = nullptr;
    context->m_nControllerLength = 0;
}

ScoreHeader* SetCurrentScoreHeader(ScoreHeader* header)
{
    g_pCurrentHeader = header;
    return header;
}

ScoreHeader* GetCurrentScoreHeader()
{
    return g_pCurrentHeader;
}

CCurrentScoreScope::CCurrentScoreScope(ScoreHeader* header) : m_pPrevious(g_pCurrentHeader)
{
    g_pCurrentHeader = header;
}

CCurrentScoreScope::~CCurrentScoreScope()
{
    const auto& headers = openHeaders();
    // The saved pointer is only compared, not followed, as its header may have been freed; a null
    // one is not in the list and gives null again.
    const bool open = std::find(headers.begin(), headers.end(), m_pPrevious) != headers.end();
    g_pCurrentHeader = open ? m_pPrevious : nullptr;
}
