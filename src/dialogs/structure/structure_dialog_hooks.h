#pragma once
// What the structure dialogs borrow from the application: its question box
// with a "don't ask again" check box, its error message, and a redraw of the
// views after the dialogs move the score's position. The program installs
// them; tests answer them by script. Without them a question answers its
// last button, a message is not shown and nothing is redrawn.

#include <array>
#include <functional>

class CEMFDoc;

struct StructureDialogHooks {
    // A question of string `textId` with the buttons of the three string
    // ids (0: none); the button chosen (1..3), and whether the check box
    // against asking again was ticked.
    std::function<int(int textId, const std::array<int, 3>& buttons, bool& dontAskAgain)> ask;
    // An error message of string `textId`.
    std::function<void(int textId)> error;
    // The document's views show cursor 0's system after a step.
    std::function<void(CEMFDoc& doc)> showCurrentSystem;
    // The document's views are dimmed (true) while a structure dialog is
    // open, and shown plainly again after it.
    std::function<void(CEMFDoc& doc, bool dimmed)> dimViews;
    // An apply of the System Manager starts (true) and ends (false): the
    // application marks itself busy building from the visible staves.
    std::function<void(bool running)> applying;
};

StructureDialogHooks& StructureHooks();
