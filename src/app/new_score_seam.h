#pragma once
// How a new score document starts when a mode bit asks for more than an
// empty score: recognition of a scan, conversion of a MIDI document, import
// of a NIFF file, a score from the visible staves of another, and the New
// Document dialog. The subsystems that do these install their own; until
// then the commands that would need them stay disabled, and the New
// Document dialog's default gives an empty score.

#include <string>

class CEMFDoc;

class INewScoreModes
{
public:
    virtual ~INewScoreModes() = default;
    virtual bool CanRecognize() { return false; }
    virtual bool CanConvertMidi() { return false; }
    virtual bool CanImportNiff() { return false; }

    // Each fills the new document's score; false refuses the document.
    virtual bool ConvertMidi(CEMFDoc& /*doc*/) { return false; }
    virtual bool Recognize(CEMFDoc& /*doc*/, const std::string& /*scanFile*/) { return false; }
    virtual bool BuildFromVisibleStaves(CEMFDoc& /*doc*/) { return false; }
    virtual bool ImportNiff(CEMFDoc& /*doc*/, const std::string& /*path*/) { return false; }
    // The New Document dialog with tempo 120; the default makes the empty
    // score and succeeds.
    virtual bool RunNewDocumentDialog(CEMFDoc& doc);

    // Recognises the pending scan file into an open score document.
    virtual bool RecognizeIntoDocument(CEMFDoc& /*doc*/, const std::string& /*scanFile*/)
    {
        return false;
    }
};
