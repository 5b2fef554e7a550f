/*
 * Holds one process-wide router and offers it each message, reporting the message as not consumed
 * while none is installed.
 */
#include "key_route.h"

#include <utility>

platform::CServiceSlot<KeyRouter>& KeyRouterSlot()
{
    static platform::CServiceSlot<KeyRouter> slot;
    return slot;
}

void SetKeyRouter(KeyRouter router)
{
    KeyRouterSlot().Set(std::move(router));
}

bool RouteKeyToScore(const RoutedKey& key)
{
    const KeyRouter& router = KeyRouterSlot().Installed();
    return router ? router(key) : false;
}
