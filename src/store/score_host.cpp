/*
 * Hands out group ids and keeps two program-wide slots: the symbol placement that hosts fall back
 * on, and the lookup from a score version to its host.
 */
#include "score_host.h"

#include <utility>

std::uint16_t IScoreHost::TakeGroupId()
{
    std::uint16_t& counter = GroupIdCounter();
    // Zero means no id: handing out 65535 wraps the 16-bit counter to 0, and the next call
    // restarts at 1.
    if (counter == 0)
        counter = 1;
    return counter++;
}

platform::CServiceSlot<IScorePlacement*>& ScorePlacementSlot()
{
    static platform::CServiceSlot<IScorePlacement*> slot;
    return slot;
}

IScorePlacement* InstalledScorePlacement()
{
    return ScorePlacementSlot().Installed();
}

IScorePlacement* SetScorePlacement(IScorePlacement* placement)
{
    return ScorePlacementSlot().Set(placement);
}

platform::CServiceSlot<ScoreHostLookup>& ScoreHostLookupSlot()
{
    static platform::CServiceSlot<ScoreHostLookup> slot;
    return slot;
}

ScoreHostLookup SetScoreHostLookup(ScoreHostLookup lookup)
{
    return ScoreHostLookupSlot().Set(std::move(lookup));
}

IScoreHost* FindScoreHostOfContext(ScoreContext* context)
{
    const ScoreHostLookup& lookup = ScoreHostLookupSlot().Installed();
    // Calling an empty std::function would throw, so a missing lookup is answered here.
    if (context == nullptr || !lookup)
        return nullptr;
    return lookup(context);
}
