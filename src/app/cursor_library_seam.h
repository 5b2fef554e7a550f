#pragma once
// The cursors of the notation tools, drawn from the music font by the editing
// subsystem. This default has none and loads successfully.

class ICursorLibrary
{
public:
    virtual ~ICursorLibrary() = default;
    // False when the cursors cannot be made (start-up warns and goes on).
    virtual bool Load() { return true; }
    virtual void Free() {}
};
