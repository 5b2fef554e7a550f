#include "app/app_seams.h"

#include "app/document.h"
#include "vovdoc/emf_doc.h"

#include <utility>

namespace
{

AppSeams& installed()
{
    static AppSeams seams;
    return seams;
}

// The member when one is installed, else the default.
template <typename Seam> Seam& seamOr(Seam* seam)
{
    static Seam defaults;
    return seam != nullptr ? *seam : defaults;
}

} // namespace

std::unique_ptr<CDocument> IMidiDocumentHandlers::MakeDocument(CDocTemplate& /*docTemplate*/)
{
    return nullptr;
}

bool INewScoreModes::RunNewDocumentDialog(CEMFDoc& doc)
{
    return doc.CreateScore();
}

AppSeams InstallAppSeams(const AppSeams& seams)
{
    return std::exchange(installed(), seams);
}

IMidiStartup& MidiStartup()
{
    return seamOr(installed().pMidiStartup);
}

IMidiDocumentHandlers& MidiDocumentHandlers()
{
    return seamOr(installed().pMidiDocument);
}

IScoreMidiLink& ScoreMidiLink()
{
    return seamOr(installed().pScoreMidiLink);
}

IScanner& Scanner()
{
    return seamOr(installed().pScanner);
}

ISplashAndAbout& SplashAndAbout()
{
    return seamOr(installed().pSplash);
}

ICursorLibrary& CursorLibrary()
{
    return seamOr(installed().pCursors);
}

IPaletteBars& PaletteBars()
{
    return seamOr(installed().pPalettes);
}

INewScoreModes& NewScoreModes()
{
    return seamOr(installed().pNewScoreModes);
}
