#pragma once
// The binding of each open score to its hidden MIDI document: a table of 20
// rows (score header, score context, MIDI document, the score's conversion
// state), used from the front and compacted on removal, that owns the bound
// documents. Every operation of the
// score side on the MIDI side starts with a lookup here; the lookup also
// makes the found document the current MIDI document (current_mid_doc.h).
//
// A score is named by its header; the context is the one it was last seen
// through, replaced by every lookup that gives one. The table can be
// switched off (automatic MIDI refresh off): lookups then fail and bound
// documents cannot be made.
//
// What needs the application's windows (the MIDI template, its frames, the
// services of a new document, the MIDI-to-notation converter) goes through
// IMidiLinkFrames; without one installed the table works headless.
//
// UI thread only.

#include "midi/playback/mid_doc.h"
#include "platform/service_slot.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CScore;
class IBoundScore;
struct ConversionState;
struct ScoreContext;
struct ScoreHeader;

// The three document templates whose file extensions naming uses.
enum MidiLinkTemplateKind : int {
    kTemplateVov = 1,
    kTemplateMidi = 2,
    kTemplateImage = 4,
};

// What binding asks of the application's windows. The defaults stand for a
// program without a main frame.
class IMidiLinkFrames
{
public:
    virtual ~IMidiLinkFrames() = default;
    // Whether the main frame exists (frame steps are skipped without it).
    virtual bool HasMainFrame() const { return false; }
    // What a new MIDI document works through (timer library, console, save
    // dialog, the main frame as the player's message window).
    virtual MidDocServices DocumentServices() { return {}; }
    // The filter-extension field of a template's document string (".vov",
    // ".mid;*.rmi", ".tif"); empty when no template of the kind exists.
    virtual std::string TemplateFilter(int kind) const;
    // The MIDI template's default title of a new document; empty without
    // the template.
    virtual std::string DefaultTitle() const { return {}; }
    // A free-standing MIDI document goes to the MIDI template, which owns
    // it from now on. Without windows the frames object keeps it.
    virtual void AdoptFreeStanding(std::unique_ptr<CMidDoc> document);
    // Shows or hides the parent frames of the document's views.
    virtual void ShowDocumentFrames(CMidDoc& /*document*/, bool /*show*/) {}
    // Closes the document's frames (the framework's OnCloseDocument).
    virtual void CloseDocument(CMidDoc& document) { document.DeleteContents(); }
    // The framework's save question for a modified document; false when
    // the user cancels.
    virtual bool SaveModified(CMidDoc& /*document*/) { return true; }
    // The MIDI Devices dialog's answer; none when cancelled.
    virtual std::optional<MidiDevicesChoice> AskMidiDevices(CMidDoc& /*document*/)
    {
        return std::nullopt;
    }
    // The Instrument Settings dialog for a track's channel (track 127,
    // channel 255: every one).
    virtual void RunInstrumentDialog(CMidDoc& /*document*/, int /*track*/, int /*channel*/) {}
    // The wait cursor around a conversion.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // "Nothing to convert. MIDI file is empty." (caption "ERROR"), with
    // "The drum channel was not converted." below it when the song plays on
    // channel 10 (a song of drums alone).
    virtual void ReportNothingToConvert(bool drumChannelLeftOut);
    // A score was made of a song that plays on channel 10, whose notes no
    // staff takes: "The drum channel was not converted." where the user
    // sees it (the program's status bar); nothing without windows.
    virtual void ReportDrumChannelLeftOut() {}
    // The MIDI-to-notation converter: converts `source` into the new score,
    // creating the score's binding as it goes. Its result; `empty` is set
    // when there was nothing to convert. Until the converter comes: 0.
    virtual int MidiToNotation(ScoreHeader* /*header*/, CScore* /*score*/, CMidDoc& /*source*/,
                               bool& /*empty*/)
    {
        return 0;
    }
    // The score document that the binding of `header` mirrors (its title,
    // path, tempo and view options), kept until ReleaseBoundScore; null
    // when there is none.
    virtual IBoundScore* BoundScore(ScoreHeader* /*header*/) { return nullptr; }
    virtual void ReleaseBoundScore(ScoreHeader* /*header*/) {}
    // Ends a sounding note `delayMs` milliseconds from now without holding
    // the caller. Without windows there is no event loop to wait in, so the
    // note ends at once.
    virtual void StopNoteLater(int port, int channel, int note, int delayMs);

    // The free-standing documents kept without windows.
    std::vector<std::unique_ptr<CMidDoc>> m_aFreeStanding;
};

// Installs the frames object (not owned; null for the headless default) and
// returns the previous one.
IMidiLinkFrames* SetMidiLinkFrames(IMidiLinkFrames* frames);
IMidiLinkFrames& MidiLinkFrames();
platform::CServiceSlot<IMidiLinkFrames*>& MidiLinkFramesSlot();

inline constexpr int kMaxMidiLinks = 20;

// Switches the table on (non-zero) or off; 1 when it was on before.
int MidiLinkEnable(int flag);
// The bound document of the header, made current; a non-null context is
// stored in the row and the document. Null when switched off or unbound.
CMidDoc* MidiLinkFind(ScoreHeader* header, ScoreContext* context);
// Both pointers: a document bound to the score; refused (0) when switched
// off, already bound or 20 rows are in use. Neither: a free-standing
// document. One without the other is refused.
int MidiLinkCreateDoc(ScoreHeader* header, ScoreContext* context);
// Gives the bound document the score document it mirrors (its title and
// path, tempo, view options and MIDI rebuilds); null takes it back. 1, 0
// when unbound.
int MidiLinkSetBoundScore(ScoreHeader* header, IBoundScore* score);
// Closes and deletes the bound document of the header; 1 when a row went.
int MidiLinkRemoveDoc(ScoreHeader* header);
// Rows whose header and context are both null.
int MidiLinkCountUnbound();
// The score-to-MIDI conversion state of the header's binding
// (conversion_state.h), made with the binding and kept as long as it, also
// while the table is switched off; null when the header has no binding.
std::shared_ptr<ConversionState> MidiLinkConversionState(ScoreHeader* header);
// The context of the header's row, without the switch and without making
// anything current.
ScoreContext* MidiLinkGetContext(ScoreHeader* header);
int MidiLinkHasDoc(ScoreHeader* header, ScoreContext* context);
// The bound context of the current MIDI document; null without one.
ScoreContext* MidiLinkGetCurrentContext();
int MidiLinkSetNotifyWindow(ScoreHeader* header, ScoreContext* context,
                            platform::IMessageTarget* window);
int MidiLinkSetModifiedFlag(ScoreHeader* header, ScoreContext* context, int value);
// 1 while switched off; the document's up-to-date flag; 0 unbound.
int MidiLinkIsUpToDate(ScoreHeader* header, ScoreContext* context);
void MidiLinkSetUpToDate(ScoreHeader* header, ScoreContext* context, int value);
// Refreshes the MIDI when it is out of date; 1, 0 unbound.
int MidiLinkEnsureUpToDate(ScoreHeader* header, ScoreContext* context);
// Locks the document's view updates while `enable` is 0; returns `enable`.
int MidiLinkEnableViewUpdates(ScoreHeader* header, ScoreContext* context, int enable);
// With a header or context: the bound document's option word (a change
// refreshes the MIDI); 1, 0 unbound. With neither: the option word of
// documents made later; 0.
int MidiLinkSetMidiOption(ScoreHeader* header, ScoreContext* context, int value);
int MidiLinkGetMidiOption(ScoreHeader* header, ScoreContext* context);
// Names the bound document after its score: the file name's VOV (or
// image) extension becomes ".mid" in the path and in the title.
int MidiLinkRenameDoc(ScoreHeader* header, ScoreContext* context, const std::string& path,
                      const std::string& title);
// The score names of the current MIDI document: its MIDI (or image)
// extension becomes ".vov". 0 without a current document.
int MidiLinkGetNotationNames(std::string& path, std::string& title);
// Appends the extensions of a template's filter (".mid;*.rmi" gives ".mid"
// and ".rmi").
void GetTemplateExtensions(int kind, std::vector<std::string>& extensions);
// Converts the current MIDI document into the new score; the converter's
// result, 0 when refused or failed.
int MidiLinkConvertMidiToNotation(ScoreHeader* header, CScore* score);
