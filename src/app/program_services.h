#pragma once
// CProgramServices: the program's composition root. It makes every service
// object the program runs with (message box, progress dialog, scanners,
// MIDI playback and links, the ways a new score starts, palettes, tool
// cursors and dialogs) and installs them through InstallProcessServices,
// with the hooks that need the screen or the program's files: the screen's
// measuring device context, the part-name overhang of new scores and the
// instrument templates they start from. What it leaves uninstalled is named
// as pending in service_slots.h.
//
// The program's main makes one after its application object and before
// InitInstance; a test makes one the same way, headless. A QApplication
// must exist for its lifetime. The destructor takes everything back.

#include <memory>

class CProgramServices
{
public:
    CProgramServices();
    ~CProgramServices();
    CProgramServices(const CProgramServices&) = delete;
    CProgramServices& operator=(const CProgramServices&) = delete;

private:
    struct Objects;
    std::unique_ptr<Objects> m_pObjects;
};
