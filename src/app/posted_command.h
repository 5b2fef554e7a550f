#pragma once
// A command posted to the main window: it runs through the command route
// once the events now waiting are handled, as a command that a finished
// step hands on to the window then active (a new document's first
// commands, Save As after a conversion).

void PostMainFrameCommand(int id);
