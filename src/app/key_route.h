#pragma once
// The application's routing of keys typed in modeless windows (the hint
// window, the playback console) to the score: the step-time recorder while it
// records, the transport keys, then the active score view.
//
// The application object installs the router; until then nothing is routed.

#include "platform/service_slot.h"

#include <functional>

// One message offered to the routing.
struct RoutedKey {
    enum class Kind { KeyDown, KeyUp, Command };
    Kind kind = Kind::KeyDown;
    int key = 0;       // a Qt::Key for key messages
    int modifiers = 0; // Qt::KeyboardModifiers for key messages
    int command = 0;   // the command id for Kind::Command
};

// Returns true when the message was consumed.
using KeyRouter = std::function<bool(const RoutedKey&)>;

void SetKeyRouter(KeyRouter router);
platform::CServiceSlot<KeyRouter>& KeyRouterSlot();
bool RouteKeyToScore(const RoutedKey& key);
