#pragma once
// CNiffImport: one NIFF file converted into the fresh score of a new
// document. The frame comes first (pages, systems, staves, staff types,
// groups), then the content system by system: its barlines and voltas from
// the first staff, then each stave. The document ends as a normal new
// score: nothing to undo, its MIDI image built and not modified.

#include "niff/import/niff_coordinates.h"
#include "niff/import/niff_import_file.h"
#include "niff/import/niff_import_walk.h"
#include "store/page_format.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CEMFDoc;
class CScore;
class INiffImportHost;

// The barline code of stroke `stroke` (0, 1, 2; later strokes add nothing)
// of a group, thin or thick.
int BarlineStrokeCode(int stroke, bool thick);
// A group's summed code as the score's barline kind (129 for any code the
// table does not name).
int MapBarlineCode(int code);
// The voice of a stem or rest whose tag 47 holds `tagValue`: 0..3, also
// for a negative id.
int NiffVoiceOf(int tagValue);
// The score's clef code of a NIFF clef; 0 for a shape the score has no
// clef for.
int NiffClefCode(int shape, int step, int octave);
// The score's dynamic mark, repeat sign, tempo word and beat unit of NIFF
// codes and texts; 0 for what the score has none for.
int NiffDynamicCode(int code);
int NiffRepeatCode(int code);
int NiffTempoWord(const std::string& text);
// A tempo-change word's line: its tag ("ritt", "acct") and kind; tag 0 for
// any other text.
std::pair<std::uint32_t, int> NiffTempoLine(const std::string& text);
int NiffBeatUnit(int numerator, int denominator);

// What an import could not bring into the score; said to the user once,
// at the end of an import that succeeded.
struct NiffImportReport {
    // "text" chunks that do not name their staff, and lyric syllables: the
    // import does not convert texts and lyrics.
    int nTexts = 0;
    // Notes and rests the score could not take where the file puts them.
    int nEventsLeftOut = 0;
};

class CNiffImport
{
public:
    // The most pages, systems on a page and staves in a system the score
    // holds, and the one staff kind it builds.
    static constexpr int kMostPages = 64;
    static constexpr int kMostSystems = 36;
    static constexpr int kMostStaves = 36;
    static constexpr int kStaffLines = 5;

    // `host` (not owned, may be null) lifts the import mode under messages.
    CNiffImport(CEMFDoc& doc, INiffImportHost* host);
    CNiffImport(const CNiffImport&) = delete;
    CNiffImport& operator=(const CNiffImport&) = delete;

    // Converts the file into the document's score; `info` receives the
    // file's information after a success. False once the failure was said.
    bool Import(const std::string& path, NiffFileInfo* info = nullptr);

    bool CheckLimits();
    void ImportParts();
    void ImportFonts();
    bool ConvertPages();
    bool ConvertSystem(int cursor);
    void ConvertStaff(int cursor);

    // The frame.
    NiffRatio StartPage(int cursor);
    void StartSystem(int cursor, const NiffRatio& ratio);
    void AddStave(int cursor, const NiffRatio& ratio);
    void FinishPage();
    void ImportPageMargins(int cursor, const NiffRatio& ratio, PageFormat& format);
    void ImportStaffGroups();
    bool ConvertBarlines(int cursor);

    // The NIFF staff as the system's music is mapped onto its stave: as
    // wide as the system's time-slices reach when they run on past its
    // right edge, so that the music beyond the edge comes onto the stave
    // (narrower) rather than falling off it. Every staff of a system is
    // mapped alike, by the same time-slices.
    NiffRect MappedStaff(const NiffRect& staff) const;

    // A stave's content: clefs and signatures, then its events (pass 0:
    // all but grace notes, true when it met a grace stem; pass 1: the grace
    // notes), then its other symbols.
    void ConvertSignatures(int cursor);
    bool ConvertStaffEvents(int cursor, int pass);
    void ConvertStaffSymbols(int cursor);
    // The slurs and trills gathered on the stave; the ties of the import.
    void CreateSlurs();
    void CreateTrills();
    void CreateTies();

    const CNiffFile& File() const { return m_File; }
    // What the last import left out.
    const NiffImportReport& Report() const { return m_Report; }
    // The text style that stands for each "fntd", in file order.
    const std::vector<int>& FontMap() const { return m_aFontMap; }

private:
    struct BarlineMark {
        int nX = 0;
        int nCode = 0;
        int nVoltaFlags = 0;
        int nVoltaCount = 0;
    };

public:
    // The bits of one kind of staff group: in the group, its first staff,
    // its last.
    struct GroupBits {
        std::uint16_t wIn;
        std::uint16_t wStart;
        std::uint16_t wEnd;
    };

private:
    // A group of one system: the part numbers it runs from and to.
    struct Group {
        GroupBits bits;
        int nStart;
        int nEnd;
    };
    void importGroupList(int cursor, std::vector<Group>& groups);
    void importBarlineSpans(int cursor, std::vector<Group>& groups);
    void applyGroup(const GroupBits& bits, int start, int end);
    void centreBarlines(int cursor, std::vector<BarlineMark>& marks);
    int staffTypeFor(int height);
    int gapBelow(int cursor, const NiffRatio& ratio, const SRect& stave);
    std::string text(std::int64_t offset, std::size_t longest) const;
    // Everything after the file is loaded and checked, under the progress
    // display: the score part, the pages and the MIDI image; false when
    // the conversion failed or the user cancelled.
    bool convertScore();
    void reportLeftOut() const;
    // One stave of the import done: the progress display is stepped; false
    // once the user has cancelled.
    bool StepProgress();
    // The farthest time-slice of any staff of the cursor's system, from the
    // staff's left (file units).
    std::int64_t systemReach(int cursor);

    // Staff walks.
    void MoveToSlice(NiffChunk slice, NiffSlicePosition& position) const;
    bool HasTag(NiffChunk chunk, int tag) const;
    int VerticalPlacement(NiffChunk chunk) const;
    int StepY(int step) const;
    int SignatureX(NiffChunk chunk, const NiffSlicePosition& position) const;
    int ConvertClef(NiffChunk clef, const NiffSlicePosition& position);
    int ConvertKeySignature(NiffChunk key, const NiffSlicePosition& position);
    int ConvertTimeSignature(NiffChunk time, const NiffSlicePosition& position);
    bool StartStem(NiffChunk stem, int pass);
    void ConvertNote(NiffChunk note, int pass);
    void ConvertRest(NiffChunk rest);
    void ConvertEventMark(NiffChunk chunk, int pass);
    void ApplyAccidental(NiffChunk accidental, int note);
    void ApplyArticulation(NiffChunk articulation, int stem);
    void ApplyOrnament(NiffChunk ornament, int chord, int stem);
    void ConvertTupletNode(NiffChunk tuplet);
    void FlushTuplets(int stem);
    void ConvertArpeggio(NiffChunk arpeggio);
    void AddSlurNode(NiffChunk slur, int pass);
    void AddTrillNode(NiffChunk ornament, int chord, int accidental);
    void AddTie(int stem, int note, int direction, bool invisible);
    // The offset of a waiting tie's first note in cursor 0's stave; -1 when
    // the stave holds no such note.
    int FindTieStart(const NiffTieStart& tie) const;
    int FirstStemOf(int chord) const;
    SPoint SymbolPoint(NiffChunk chunk, const NiffSlicePosition& position, int defaultDivisor,
                       bool& placed) const;
    int ConvertDynamic(NiffChunk dynamic, const NiffSlicePosition& position);
    int ConvertRepeatSign(NiffChunk repeat, const NiffSlicePosition& position);
    int ConvertHairpin(NiffChunk hairpin, const NiffSlicePosition& position);
    int ConvertTempo(NiffChunk tempo, const NiffSlicePosition& position);
    int ConvertFingering(NiffChunk fingering, const NiffSlicePosition& position);
    int ConvertBowing(NiffChunk articulation, const NiffSlicePosition& position);
    int ConvertBreathMark(NiffChunk rest, const NiffSlicePosition& position);
    int ConvertOctaveSign(NiffChunk octave, const NiffSlicePosition& position);
    int ConvertPedal(NiffChunk pedal, const NiffSlicePosition& position);
    void CreatePedalLines();
    bool AnchoredToSlice(NiffChunk chunk) const;
    // A simple symbol of the tool id with its box's bottom-left corner at
    // the page point, or centred on it.
    int CreateSimpleSymbol(int tool, int x, int y, bool centred);
    int AddTempoLine(std::uint32_t tag, int kind, int x, int y);
    int ConvertGuitarGrid(NiffChunk grid, const NiffSlicePosition& position);
    int ConvertChordSymbol(NiffChunk symbol, const NiffSlicePosition& position);
    int InsertChordDiagram(SPoint point);
    void PlaceChordAt(int offset, SPoint point);
    int ChordRecordSize() const;

    CEMFDoc& m_Doc;
    std::string m_strPath;
    CScore* m_pScore = nullptr;
    CNiffFile m_File;
    std::vector<int> m_aFontMap;
    PageFormat m_PageFormat{};
    NiffRatio m_PageRatio;
    // The stave being converted: the NIFF staff and the score stave (page
    // coordinates).
    NiffRect m_NiffStaff{};
    SRect m_Stave{};
    NiffEventWalk m_Walk;
    std::vector<NiffTieStart> m_aTies;
    std::map<int, NiffSlurSides> m_Slurs;
    std::vector<NiffTrill> m_Trills;
    std::map<int, NiffPedalLine> m_PedalLines;
    // The chord diagram the staff's latest grid made, -1 before one.
    int m_nLastGrid = -1;
    NiffImportReport m_Report;
    // The farthest time-slice of the system being converted.
    std::int64_t m_nSystemReach = 0;
    // The staves of the two passes, those done, and whether the user
    // cancelled.
    std::int64_t m_nProgressTotal = 0;
    std::int64_t m_nProgressDone = 0;
    bool m_bCancelled = false;
    // A system's first staff had a time-slice without placement: said
    // once the progress display is gone.
    bool m_bNoGraphics = false;
};

// The importer a new score document runs: the file at `path` converted into
// `doc`'s fresh score; 1 on success, 0 after the failure was said.
int ImportNiffFile(CEMFDoc& doc, const std::string& path, INiffImportHost* host);
