#pragma once
// Opening and saving score documents (CEMFDoc::OnOpenDocument,
// OnSaveDocument, DoSave): the file types of Save As, and what opening and
// saving ask of the program around the document (its settings, questions,
// the editor and the NIFF exporter) behind IScoreFileHost, which the
// program answers with its windows and tests by script.

#include "platform/service_slot.h"

#include <cstdint>
#include <optional>
#include <string>

class CEMFDoc;

// Document kinds: the rows of Save As's file types, in order.
inline constexpr int kDocKindVov = 1;
inline constexpr int kDocKindMidiFormat0 = 2;
inline constexpr int kDocKindMidiFormat1 = 3;
inline constexpr int kDocKindNiffFirst = 4;   // a NIFF variant for a first other program
inline constexpr int kDocKindNiffSecond = 5;  // a NIFF variant for a second other program
inline constexpr int kDocKindNiff = 6;        // plain NIFF
inline constexpr int kDocKindNiffFamily = 7;  // a NIFF-family format of one file

// Bits of the application flag word that keep the answers of the saving
// questions.
inline constexpr std::uint32_t kFlagAskArticulations = 0x40000;
inline constexpr std::uint32_t kFlagArticulationsKept = 0x80000;
inline constexpr std::uint32_t kFlagNiffExportWarning = 0x4000000;

// Strings of opening and saving.
inline constexpr int IDS_INVALID_IMAGE_ASSOCIATIONS = 77;
inline constexpr int IDS_NIFF_SEPARATE_FILES = 24719; // "%d" score parts
inline constexpr int IDS_NIFF_UNAVAILABLE = 24797;
// A copy in another format was to be written over the score's own file
// ("%1" the file).
inline constexpr int IDS_SAVE_OVER_OWN_FILE = 46140;

// Bracketing commands of the Edit menu, as an opened score shows them.
inline constexpr int kBracketingNone = 32951;
inline constexpr int kBracketingBrace = 32952;
inline constexpr int kBracketingGrandStaff = 32953;

// The editor's mode bits an opened score sets (mask, value).
inline constexpr std::uint32_t kOpenedScoreModeMask = 0x30BFF8;
inline constexpr std::uint32_t kOpenedScoreModeBits = 0x200000;

// The Save As dialog: the name proposed (no extension) and the folder.
struct SaveAsRequest {
    std::string m_strFileName;
    std::string m_strFolder;
};
struct SaveAsChoice {
    std::string m_strPath;
    int m_nKind = kDocKindVov; // the file type's row
};

enum class ArticulationAnswer { Remove, Leave };
enum class NiffWarningAnswer { Export, ErrorCheck, Cancel };

// The NIFF exporter (its variants' flags are its own). Results: 0 success.
struct NiffVariantFlags {
    bool m_bFirst = false;
    bool m_bSecond = false;
    bool m_bThird = false;
    bool m_bFourth = false;
};
class INiffExporter
{
public:
    virtual ~INiffExporter() = default;
    // The whole score into one file of the NIFF family.
    virtual int ExportFile(CEMFDoc& doc, const std::string& path) = 0;
    // One file per score part.
    virtual int ExportParts(CEMFDoc& doc, const std::string& path, const NiffVariantFlags& flags) = 0;
};

// The path a Save As of the document kind writes when the user chose
// `chosen`: a name of the kind's type (".vov", ".mid", ".nif", ".fin"), given
// to a name without it; a score's ".vov" never names a file of another kind.
std::string SaveAsPath(const std::string& chosen, int kind);

// The program's NIFF exporter (not owned; null: none) and the previous one.
INiffExporter* SetNiffExporter(INiffExporter* exporter);
INiffExporter* GetNiffExporter();
platform::CServiceSlot<INiffExporter*>& NiffExporterSlot();

class IScoreFileHost
{
public:
    virtual ~IScoreFileHost() = default;
    // "DirSaveEMF": the folder Save As starts in.
    virtual std::string SaveFolder() const = 0;
    virtual void SetSaveFolder(const std::string& folder) = 0;
    // The application flag word and one of its bits.
    virtual std::uint32_t AppFlags() const = 0;
    virtual void SetAppFlag(std::uint32_t bit, bool on) = 0;
    // Whether the file is opened for the CD-writer add-on (its images are
    // not checked).
    virtual bool OpeningForCdWriter() const = 0;
    // The Save As dialog; nothing on Cancel.
    virtual std::optional<SaveAsChoice> ChooseSaveAs(const SaveAsRequest& request) = 0;
    // The question before a MIDI save; `dontAsk` as the user left its box.
    virtual ArticulationAnswer AskArticulations(bool& dontAsk) = 0;
    // The warning before the second program's NIFF export.
    virtual NiffWarningAnswer AskNiffExportWarning(bool& dontShow) = 0;
    virtual void ShowErrorCheck(CEMFDoc& doc) = 0;
    // The editor's edit mode, and its mode bits and tool cursor after an
    // opening.
    virtual int EditMode() const = 0;
    virtual void SetEditorModeBits(std::uint32_t mask, std::uint32_t bits) = 0;
    // The document's title (proposed by Save As for an untitled score).
    virtual std::string Title() const = 0;
    // A score saved under a new name: the document's file, title and the
    // recent files follow.
    virtual void SetPathName(const std::string& path) = 0;
    // The NIFF exporter; null: NIFF export is not available.
    virtual INiffExporter* NiffExporter() = 0;
};

// The host a document without one uses: no settings, no questions (the
// remembered answers stand), no exporter.
IScoreFileHost& DefaultScoreFileHost();

// The bracketing command an opened score shows, from the group bits of its
// first score part's first master entry.
int BracketingOfGroupBits(std::uint16_t groupBits);
