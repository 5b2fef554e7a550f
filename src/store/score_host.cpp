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
