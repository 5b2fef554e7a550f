#pragma once
// What a tool handler changed, which the tool dispatch turns into the area of
// the view to redraw. Handlers answer with these values (an int on the
// handler interfaces); a negative answer counts as nothing.

enum class RedrawScope : int {
    // The handler failed before it changed anything.
    Failed = -1,
    // Nothing changed; the handler's edit was rolled back.
    Nothing = 0,
    // The edited record (cursor 0's current object).
    Record = 1,
    // The stave of cursor 0.
    Stave = 2,
    // The system of cursor 0.
    System = 3,
    // The whole view.
    View = 4,
};
