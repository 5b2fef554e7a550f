#pragma once
// CNewScoreModes: how the program starts a new score document, over the
// document operations that build each kind of score. The New Document
// dialog's score is built whole; the other modes keep the seam's answers
// until their operations exist.

#include "app/begin_recognition_seam.h"
#include "app/new_score_seam.h"
#include "vovdoc/commands/score_sources.h"

#include <functional>

class CMidDoc;
class INewDocDialog;

class CNewScoreModes : public INewScoreModes
{
public:
    // `dialog` is not owned; null takes the default dialog, which answers OK
    // with the stored record.
    explicit CNewScoreModes(INewDocDialog* dialog = nullptr);

    // Posts a command to the main window, to run once the new document's
    // window is there: the unify and the System Report after a recognition,
    // Save As after a conversion. None posts nothing.
    using CommandPoster = std::function<void(int id)>;
    void SetCommandPoster(CommandPoster post) { m_fnPostCommand = std::move(post); }

    // Recognition becomes possible once the Begin Recognition dialog (not
    // owned) and the run that recognises its pages are given.
    void SetRecognition(IBeginRecognition* dialog, RecognizePages recognize);
    bool CanRecognize() override { return m_pBeginRecognition != nullptr && m_fnRecognize; }
    // The question after a recognition that dropped notes of a third or
    // fourth voice: true for Re-Recognize, with "Do not display this dialog
    // box in the future". None: Continue.
    using DroppedVoicesQuestion = std::function<bool(bool& dontAskAgain)>;
    void SetDroppedVoicesQuestion(DroppedVoicesQuestion ask)
    {
        m_fnAskDroppedVoices = std::move(ask);
    }
    // The user's pages from Begin Recognition recognised into a fresh score;
    // a cancelled dialog makes no document, a failed run says "Recognition
    // failed or canceled" and makes none either. When voices were dropped
    // under a voice limit, the user may have the pages recognised again
    // without one (the answer can be remembered). A recognised score is set
    // up for the user and proposes its first image's name for its first
    // save; the palettes go back to their default places, and the unify
    // after recognition and the System Report are posted. The page list is
    // gone afterwards whatever happened.
    bool Recognize(CEMFDoc& doc, const std::string& scanFile) override;
    // The pending scan's pages (or the user's from Begin Recognition)
    // recognised into the open document's score and cleaned up; a failed
    // run says "Recognition failed or canceled". The page list is gone
    // afterwards whatever happened.
    bool RecognizeIntoDocument(CEMFDoc& doc, const std::string& scanFile) override;

    // Apply to New: the new score from the request of the source document
    // (the active one, which `source` finds) through CreateFromVisibleStaves.
    using VisibleStavesSource = std::function<CEMFDoc*()>;
    void SetVisibleStavesSource(VisibleStavesSource source)
    {
        m_fnVisibleStavesSource = std::move(source);
    }
    bool BuildFromVisibleStaves(CEMFDoc& doc) override;

    // The current MIDI document converted to notation (CreateFromMidi), then
    // Save As posted; the command that asks for it is offered once the
    // converter is there. The conversion is the MIDI link's unless another
    // is set.
    // The new document's file stays busy for the run: the progress display
    // lets events in, and a close or an end request waits until it ends.
    bool ConvertMidi(CEMFDoc& doc) override;
    bool CanConvertMidi() override { return static_cast<bool>(m_MidiConversion.m_fnConvert); }
    void SetMidiConversion(MidiConversion conversion) { m_MidiConversion = std::move(conversion); }

    // File > Import: the NIFF file imported into a fresh score
    // (CreateFromNiff), under a progress display with Cancel during which
    // the document's file stays busy; offered once an importer is set.
    bool CanImportNiff() override { return static_cast<bool>(m_fnImportNiff); }
    bool ImportNiff(CEMFDoc& doc, const std::string& path) override;
    void SetNiffImporter(NiffImporter importer) { m_fnImportNiff = std::move(importer); }

    // The New Document dialog with the tempo preset to 120; OK builds its
    // score (CreateFromNewDocDialog), anything else makes no document.
    bool RunNewDocumentDialog(CEMFDoc& doc) override;

private:
    // Whether the user wants the pages recognised again without a voice
    // limit after voices were dropped.
    bool wantsUnlimitedVoices();
    // The page-list step: a fresh page list of the pending scan's pages
    // after Recognition Options, or of the user's pages from Begin
    // Recognition; false when cancelled or empty.
    bool preparePageList(CEMFDoc& doc, const std::string& scanFile);
    void postCommand(int id) const;

    INewDocDialog* m_pDialog;
    CommandPoster m_fnPostCommand;
    VisibleStavesSource m_fnVisibleStavesSource;
    MidiConversion m_MidiConversion;
    NiffImporter m_fnImportNiff;
    // The song a conversion under way converts.
    CMidDoc* m_pMidiSource = nullptr;
    DroppedVoicesQuestion m_fnAskDroppedVoices;
    IBeginRecognition* m_pBeginRecognition = nullptr;
    RecognizePages m_fnRecognize;
};
