#pragma once
// The one place where the process installs its services. Everything the core
// reaches through a process-wide hook is set here, once, before the first
// document exists; the program's services (program_services.h) and the test
// main both call it, and no constructor of a document installs anything. A
// service whose implementation comes with a later part of the program is
// added here when it exists; until then its slot's default answers, and
// service_slots.h names it as pending with what will fill it.

#include "app/app_seams.h"

class IMidiLink;
class IMidiLinkFrames;

namespace platform
{
class IMessageBox;
class IProgressWindow;
class IScanSource;
} // namespace platform

struct ProcessServices {
    // The user interface's message box; null leaves messages to the log
    // (tests install their own scripted box for each test).
    platform::IMessageBox* pMessageBox = nullptr;
    // The progress window of long operations; null shows no progress.
    platform::IProgressWindow* pProgressWindow = nullptr;
    // Whole-score undo snapshots in private temporary files (the program);
    // false keeps them in memory (tests). Removing the files an earlier run
    // left behind is a later step of start-up: it must wait until this
    // process knows it is the only instance.
    bool bTemporaryFiles = false;
    // The scanner library acquisitions go through; null has no scanner.
    platform::IScanSource* pScanSource = nullptr;
    // The store's link to the hidden MIDI documents of scores
    // (store/midi_link.h); null leaves scores without them.
    IMidiLink* pMidiLink = nullptr;
    // What binding a score to its MIDI document asks of the program's
    // windows (midi/conversion/midi_link_table.h); null binds headless.
    IMidiLinkFrames* pMidiLinkFrames = nullptr;
    // The subsystems the application reaches through seams; null members
    // take the defaults, which succeed and do nothing.
    AppSeams seams;
};

// Installs every process-wide service: those chosen above, and those the core
// always needs (the score object of a version, for the object cursors; the
// clipboard's text-style table). Installing again replaces what was there.
void InstallProcessServices(const ProcessServices& services);

// Takes back everything InstallProcessServices installed (at exit).
void RemoveProcessServices();
