#pragma once
// The session bus every test program, and every program a test starts, is
// given: an address that can never be reached (/dev/null is no folder).
// Without it, D-Bus would start a bus for an X display by forking from its
// connection thread; the child of a sanitized program with many threads can
// then hang in the allocator before it runs anything, and the program that
// waits for the bus never shows its window. Started programs inherit it.

#include <cstdlib>

inline void UseNoSessionBus()
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
}
