/*
 * Hands out 16-bit ids by counting up, and from the first wrap on also tests each candidate
 * against a bitset gathered from the records of the open scores.
 */
#include "object_ids.h"

#include "score_header.h"
#include "stave_walk.h"
#include "vov_object.h"

#include <bitset>
#include <memory>

std::uint16_t g_nNextObjId = 1;

namespace
{

constexpr int kIdCount = 65536;

// Ids in use after the counter wrapped; empty until then.
std::unique_ptr<std::bitset<kIdCount>> g_pIdsInUse;

void collectIdsInUse(std::bitset<kIdCount>& inUse)
{
    inUse.reset();
    ForEachScoreHeader([&](ScoreHeader& header) {
        ForEachVersion(header, [&](ScoreContext& context) {
            ForEachStaveRecord(context, [&](const std::uint8_t* record) {
                if (const int id = GetObjectGroupId(record))
                    inUse.set(static_cast<std::size_t>(id));
            });
        });
    });
}

} // namespace

int NewObjectId()
{
    // Each try tests one nonzero id, so 65536 tries cover all 65535 of them.
    for (int tries = 0; tries < kIdCount; ++tries) {
        // The 16-bit counter goes from 65535 to 0. The set is rebuilt at each wrap, so ids whose
        // records are gone become free again.
        if (++g_nNextObjId == 0) {
            g_nNextObjId = 1;
            if (!g_pIdsInUse)
                g_pIdsInUse = std::make_unique<std::bitset<kIdCount>>();
            collectIdsInUse(*g_pIdsInUse);
        }
        if (!g_pIdsInUse || !g_pIdsInUse->test(g_nNextObjId)) {
            if (g_pIdsInUse)
                g_pIdsInUse->set(g_nNextObjId);
            return g_nNextObjId;
        }
    }
    return 0;
}

void RaiseObjectId(int id)
{
    if (id > g_nNextObjId && id < kIdCount)
        g_nNextObjId = static_cast<std::uint16_t>(id);
}
