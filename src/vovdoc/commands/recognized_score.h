#pragma once
// A score fresh from the recognition made ready for the user: its tempo,
// MIDI, staff groups, undo journal and name set up, the clean-up passes
// run; then the System Report that tells what was recognised and where to
// go next.

#include <string>
#include <vector>

class CEMFDoc;

// Whether the recognition dropped notes of a third or fourth voice: the
// recognition says so, or a score part carries the dropped-voices mark.
bool RecognitionDroppedVoices(CEMFDoc& doc, bool reported);

// Sets up the recognised score, in this order: a score that opens in 2/4
// plays at half its tempo; the MIDI image takes the tempo and its ports are
// remapped; the staff groups are repaired and applied; one more
// recognition is counted for the About box's statistics; the undo journal
// starts recording; the document proposes `firstImage` with ".vov" for its
// first save (its path stays empty: the first save asks where, so no later
// plain Save overwrites the first image's score); the MIDI document takes
// that name, unmodified; every voice gets a channel and the parts their
// MIDI defaults; the MIDI image is rebuilt and the clean-up after
// recognition runs; every score part's stored flags are as a read file's;
// the document is modified, as a score in no file yet.
void SetUpRecognizedScore(CEMFDoc& doc, const std::string& firstImage);

// After pages were recognised into an open document (and cleaned up): one
// more recognition counted; the undo journal starts from the score when
// the recognised part is its only one, else keeps recording; the document
// is modified and has page images; every voice gets a channel, the parts
// their MIDI defaults, the MIDI image is rebuilt and the views redrawn.
void SetUpRecognitionIntoDocument(CEMFDoc& doc);

// The figures of the System Report.
struct SystemReportFigures {
    int m_nSystems = 0;
    int m_nPages = 0;
    // The most and the fewest staves of a system; with each, the page (from
    // 1) of the first system that has it and how many systems have it.
    int m_nMostStaves = 0;
    int m_nMostPage = 0;
    int m_nMostCount = 0;
    int m_nFewestStaves = 0;
    int m_nFewestPage = 0;
    int m_nFewestCount = 0;
};
SystemReportFigures CountSystemReport(CEMFDoc& doc);

// The buttons that close the System Report.
enum class SystemReportButton { OpenScore = 1, Cancel = 2, OpenImageEditor = 3, OpenSuperSystem = 4 };

// What the System Report needs of the program.
class ISystemReportHost
{
public:
    virtual ~ISystemReportHost() = default;
    // Shows the figures; the button that closed the dialog, with "Do not
    // show System Reports anymore".
    virtual SystemReportButton ShowReport(const SystemReportFigures& figures, bool& dontShowAgain) = 0;
    // Posts a command to the main window.
    virtual void PostCommand(int id) = 0;
    // Runs a command on the main window's route now; it has ended (its
    // dialog closed) when this returns.
    virtual void RunCommand(int id) = 0;
    // Opens an image file in an image window.
    virtual void OpenImage(const std::string& path) = 0;
};

// The application flag that shows the System Report after a recognition.
inline constexpr unsigned kAppShowSystemReport = 0x200000;

// The System Report after a recognition. With the report switched off in
// `appFlags` the document is modified and Save As posted. Otherwise by the
// button: Open VOV file: modified, Save As posted; Open Image Editor:
// modified, each page image opened once (consecutive pages of one file
// open it once); Open Super System: modified, the System Manager run in its
// super-system mode, and once it has closed Save As posted; Cancel:
// nothing. A ticked "Do not
// show" clears the flag.
void RunSystemReport(CEMFDoc& doc, ISystemReportHost& host, unsigned& appFlags);

// File > Save As and Edit > System Manager.
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdSystemManager = 32819;
