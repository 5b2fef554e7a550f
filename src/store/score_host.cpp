#include "score_host.h"

#include <utility>

namespace
{

ScoreHostLookup& hostLookup()
{
    static ScoreHostLookup lookup;
    return lookup;
}

} // namespace

std::uint16_t IScoreHost::TakeGroupId()
{
    std::uint16_t& counter = GroupIdCounter();
    if (counter == 0)
        counter = 1;
    return counter++;
}

ScoreHostLookup SetScoreHostLookup(ScoreHostLookup lookup)
{
    return std::exchange(hostLookup(), std::move(lookup));
}

IScoreHost* FindScoreHostOfContext(ScoreContext* context)
{
    if (context == nullptr || !hostLookup())
        return nullptr;
    return hostLookup()(context);
}
