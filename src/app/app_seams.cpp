/*
 * Gives the application one replaceable object for each subsystem it calls. InstallAppSeams swaps
 * all the slots and hands back the former set, which CAppSeamsScope uses to restore them. The
 * accessors look up their slot on every call, so a reference kept across an installation still
 * points to the former object. The slots hold bare pointers, so an installed object must live
 * until it is replaced.
 */
#include "app/app_seams.h"

#include "vovdoc/emf_doc.h"

// The default shows no dialog: it creates the score at once and passes on the result.
bool INewScoreModes::RunNewDocumentDialog(CEMFDoc& doc)
{
    return doc.CreateScore();
}

AppSeams InstallAppSeams(const AppSeams& seams)
{
    AppSeams previous;
    previous.pMidiStartup = AppSeamSlot<IMidiStartup>().Set(seams.pMidiStartup);
    previous.pMidiDocument = AppSeamSlot<IMidiDocumentHandlers>().Set(seams.pMidiDocument);
    previous.pScoreMidiLink = AppSeamSlot<IScoreMidiLink>().Set(seams.pScoreMidiLink);
    previous.pScanner = AppSeamSlot<IScanner>().Set(seams.pScanner);
    previous.pSplash = AppSeamSlot<ISplashAndAbout>().Set(seams.pSplash);
    previous.pCursors = AppSeamSlot<ICursorLibrary>().Set(seams.pCursors);
    previous.pPalettes = AppSeamSlot<IPaletteBars>().Set(seams.pPalettes);
    previous.pNewScoreModes = AppSeamSlot<INewScoreModes>().Set(seams.pNewScoreModes);
    previous.pImageDocuments = AppSeamSlot<IImageDocuments>().Set(seams.pImageDocuments);
    return previous;
}

IMidiStartup& MidiStartup()
{
    return *AppSeamSlot<IMidiStartup>().Get();
}

IMidiDocumentHandlers& MidiDocumentHandlers()
{
    return *AppSeamSlot<IMidiDocumentHandlers>().Get();
}

IScoreMidiLink& ScoreMidiLink()
{
    return *AppSeamSlot<IScoreMidiLink>().Get();
}

IScanner& Scanner()
{
    return *AppSeamSlot<IScanner>().Get();
}

ISplashAndAbout& SplashAndAbout()
{
    return *AppSeamSlot<ISplashAndAbout>().Get();
}

ICursorLibrary& CursorLibrary()
{
    return *AppSeamSlot<ICursorLibrary>().Get();
}

IPaletteBars& PaletteBars()
{
    return *AppSeamSlot<IPaletteBars>().Get();
}

INewScoreModes& NewScoreModes()
{
    return *AppSeamSlot<INewScoreModes>().Get();
}

IImageDocuments& ImageDocuments()
{
    return *AppSeamSlot<IImageDocuments>().Get();
}
