#pragma once
// The seams through which the application reaches subsystems that come
// later: each is a small class whose default implementation succeeds and
// does nothing. The process's start-up installs them with the other services
// (process_services.h); a subsystem that provides one is added there.

#include "app/cursor_library_seam.h"
#include "app/image_doc_seam.h"
#include "app/midi_doc_seam.h"
#include "app/midi_startup_seam.h"
#include "app/new_score_seam.h"
#include "app/palette_seam.h"
#include "app/scanner_seam.h"
#include "app/score_midi_seam.h"
#include "app/splash_seam.h"
#include "platform/service_slot.h"

// Not owned; a null member takes the default.
struct AppSeams {
    IMidiStartup* pMidiStartup = nullptr;
    IMidiDocumentHandlers* pMidiDocument = nullptr;
    IScoreMidiLink* pScoreMidiLink = nullptr;
    IScanner* pScanner = nullptr;
    ISplashAndAbout* pSplash = nullptr;
    ICursorLibrary* pCursors = nullptr;
    IPaletteBars* pPalettes = nullptr;
    INewScoreModes* pNewScoreModes = nullptr;
    IImageDocuments* pImageDocuments = nullptr;
};

// Installs the seams and returns those installed before.
AppSeams InstallAppSeams(const AppSeams& seams);

// The slot of one seam; its default does nothing.
template <class Seam> platform::CServiceSlot<Seam*>& AppSeamSlot()
{
    static Seam defaults;
    static platform::CServiceSlot<Seam*> slot(&defaults);
    return slot;
}

IMidiStartup& MidiStartup();
IMidiDocumentHandlers& MidiDocumentHandlers();
IScoreMidiLink& ScoreMidiLink();
IScanner& Scanner();
ISplashAndAbout& SplashAndAbout();
ICursorLibrary& CursorLibrary();
IPaletteBars& PaletteBars();
INewScoreModes& NewScoreModes();
IImageDocuments& ImageDocuments();

// Installs seams for its lifetime and puts the previous ones back (tests).
class CAppSeamsScope
{
public:
    explicit CAppSeamsScope(const AppSeams& seams) : m_Previous(InstallAppSeams(seams)) {}
    ~CAppSeamsScope() { InstallAppSeams(m_Previous); }
    CAppSeamsScope(const CAppSeamsScope&) = delete;
    CAppSeamsScope& operator=(const CAppSeamsScope&) = delete;

private:
    AppSeams m_Previous;
};
