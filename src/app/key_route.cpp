#include "key_route.h"

#include <utility>

namespace
{

KeyRouter& router()
{
    static KeyRouter installed;
    return installed;
}

} // namespace

void SetKeyRouter(KeyRouter r)
{
    router() = std::move(r);
}

bool RouteKeyToScore(const RoutedKey& key)
{
    return router() ? router()(key) : false;
}
