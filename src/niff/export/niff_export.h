#pragma once
// CNiffExport: a score written as NIFF files. One exporter serves one save:
// the score parts become one file each (the chosen name when there is one,
// numbered names when there are several), or all go into one "FFIN" file.
// Each file's tree is built whole in memory, from the setup section (the
// parts, strings, fonts and texts) and the data section (pages, systems,
// staves, their time-slices and barlines), then written at once; a failure
// leaves every older file as it was and says once which file and why.

#include "niff/niff_part_map.h"
#include "niff/niff_setup_section.h"
#include "niff/niff_staff_clock.h"

#include "store/srect.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CFormattedText;
class CNiffDataChunk;
class CRational;
class CNiffForm;
class CNiffListChunk;
class CNiffStringTable;
class CScore;
struct ScoreContext;
struct StaffEntry;

// What sets the variants apart.
struct NiffExportVariant {
    bool bLongOffsets = false;  // 4-byte string offsets, version "6b"
    bool bSplitParts = false;   // every staff of an instrument its own part
    bool bFullStaffSet = false; // every system with every staff of the master table
    bool bLyricIds = false;     // lyrics carry an id
    bool bSingleFile = false;   // one "FFIN" file for all score parts
};

// The notice when instruments will be split into parts of one staff.
inline constexpr int IDS_NIFF_SPLIT_PARTS = 63053;

class CNiffExport
{
public:
    explicit CNiffExport(CScore& score);
    ~CNiffExport();
    CNiffExport(const CNiffExport&) = delete;
    CNiffExport& operator=(const CNiffExport&) = delete;

    // One file per score part. Results of niff_export_files.h: 0 written,
    // 1 not built, 2 not written; a score without score parts writes nothing.
    int ExportParts(const std::string& path, bool longOffsets, bool splitParts, bool fullStaffSet,
                    bool lyricIds);
    // Every score part in one "FFIN" file.
    int ExportFile(const std::string& path);

private:
    struct StaffPass;
    struct SystemStaff;

    int exportAll(const std::string& path);
    void reset();
    bool buildFile(CNiffForm& form, int scorePart);
    bool checkStavesPerPart(int scorePart);
    NiffSetupSource setupSource();
    int partNumberOfStave(int master, const StaffEntry& entry) const;

    bool exportScorePartPages(int scorePart, bool several);
    struct SystemPlan;
    void measureFullStaffSet(SystemPlan& plan);
    bool writePage(int pageTag, int scorePart);
    bool writeSystem(const SystemPlan& plan);
    bool writeSystemStaves(const SystemPlan& plan, bool firstSystem);
    bool entryHasPart(int master) const;
    SRect shifted(SRect rect) const;
    CNiffDataChunk* writeStaffHeader(const SRect& rect, int master, int part);
    NiffStaffClock& clockOf(int master);
    bool writeStaff(const SystemStaff& staff, bool firstOfScorePart);
    bool writeStartingTempo();
    bool writeEmptyStaff(int master, const SRect& rect, const SystemStaff& present,
                         bool firstOfScorePart);
    bool writeStaffObjects(const SystemStaff& staff, bool barlinesOnly, bool firstOfSystem);
    bool selectStave(const SystemStaff& staff);
    bool writeBarline(StaffPass& pass, const std::uint8_t* record, bool first);
    bool writeChordSlice(StaffPass& pass, const std::uint8_t* record);
    bool writeGraceSlice(StaffPass& pass, std::size_t at);
    bool writeKeyCancel(const StaffPass& pass, const std::uint8_t* clef);
    bool writeTimeSlice(int type, const CRational& start, int x, int y, int ending);
    std::int32_t addString(const std::string& text);
    bool writeStaffObject(StaffPass& pass, std::uint8_t* record, std::uint32_t tag);

    // Stems, rests and note heads (niff_export_notes.cpp).
    bool writeStem(StaffPass& pass, const std::uint8_t* stem);
    bool writeRest(StaffPass& pass, const std::uint8_t* stem);
    bool writeStemMarks(const std::uint8_t* stem, bool restMarksOnly);
    bool writeNote(StaffPass& pass, const std::uint8_t* note);
    bool writeArpeggioNode(const StaffPass& pass, const std::uint8_t* stem, std::uint32_t lastKind);
    void markArpeggioStems(StaffPass& pass);
    bool writeChordFollowers(StaffPass& pass);

    // Beams, ties, slurs and tuplets (niff_export_spans.cpp).
    bool writeBeam(const StaffPass& pass, const std::uint8_t* record);
    bool writeTie(const StaffPass& pass, const std::uint8_t* record);
    bool writeSlurEnd(const StaffPass& pass, const std::uint8_t* record);
    bool writePendingSlurs(StaffPass& pass);
    bool writeTuplet(const std::uint8_t* record);

    // Symbols of one record (niff_export_signs.cpp).
    bool placeUsual(const StaffPass& pass, CNiffDataChunk* chunk, const std::uint8_t* record);
    bool writeClef(const StaffPass& pass, const std::uint8_t* record);
    bool writeTimeSignature(const StaffPass& pass, const std::uint8_t* record);
    bool writeKeySignature(const StaffPass& pass, const std::uint8_t* record);
    bool writeTempoChunk(const StaffPass& pass, const std::uint8_t* record, std::int32_t text,
                         const CRational& beat, int beatsPerMinute);
    bool writeMetronomeMark(const StaffPass& pass, std::uint8_t* record);
    bool writeTempoText(const StaffPass& pass, const std::uint8_t* record);
    bool writeDynamic(const StaffPass& pass, const std::uint8_t* record);
    bool writeSmallMark(const StaffPass& pass, const std::uint8_t* record);
    bool writeText(const StaffPass& pass, const std::uint8_t* record);
    bool writeChordSymbol(const StaffPass& pass, const std::uint8_t* record);
    // Accelerando and ritardando texts and sforzandos nearer the next chord
    // than the event wait for that chord's slice.
    bool waitsForNextChord(const StaffPass& pass, const std::uint8_t* record) const;
    bool writeWaitingForChord(StaffPass& pass);

    // Lines (niff_export_lines.cpp).
    bool writeHairpin(const StaffPass& pass, const std::uint8_t* record);
    bool writeOctaveSign(const StaffPass& pass, const std::uint8_t* record);
    bool writePedalLine(const StaffPass& pass, const std::uint8_t* record);
    std::size_t nextStemWithNotes(const StaffPass& pass, std::size_t from) const;
    bool writeTrill(StaffPass& pass, const std::uint8_t* record);
    bool writeTrillElement(const StaffPass& pass, const std::uint8_t* record, std::size_t from);
    bool writePendingTrills(StaffPass& pass);

    // Lyrics (niff_export_lyrics.cpp).
    CFormattedText lyricOf(const std::uint8_t* chord, int* style) const;
    bool writeLyrics(const StaffPass& pass, const std::uint8_t* chord);

    // The id of a new multi-node symbol: the counter raised by one.
    int newId();
    // Ids of multi-node symbols still open, by the group id their records share.
    using OpenIds = std::unordered_map<std::uint16_t, int>;
    static int findId(const OpenIds& ids, std::uint16_t group);

    CScore& m_Score;
    ScoreContext* m_pContext = nullptr;
    NiffExportVariant m_Variant;
    CNiffForm* m_pForm = nullptr;
    CNiffStringTable* m_pStrings = nullptr;
    CNiffPartMap m_PartMap;
    std::vector<int> m_aEntryParts; // part number of each master entry, or -1
    // One clock per master entry; entries outside the table share the last.
    std::array<NiffStaffClock, 36> m_aClocks;
    NiffStaffClock m_OutsideClock;
    NiffStaffClock* m_pClock = nullptr;
    // The "keys" code of the key in force on each master entry (0 before
    // its first key signature); entries outside the table share the last.
    std::array<int, 36> m_aKeyCodes{};
    int m_nOutsideKeyCode = 0;
    int& keyCodeOf(int master);
    int m_nShift = 0;          // how far the full staff set pushed the page down
    bool m_bTempoWritten = false;
    std::int16_t m_nLastId = -1; // the last id given; the first of a file is 0
    OpenIds m_BeamIds;
    OpenIds m_TieIds;
    OpenIds m_SlurIds;
    OpenIds m_TupletIds;
    OpenIds m_ArpeggioIds;
    OpenIds m_HairpinIds;
    OpenIds m_OctaveIds;
    OpenIds m_TrillIds;
    // An open pedal line: where it starts, its parts still to come, its id.
    struct OpenPedal {
        int nLeft;
        int nBottom;
        int nRemaining;
        int nId;
    };
    std::unordered_map<std::uint16_t, OpenPedal> m_Pedals;
    // Per verse: the last lyric was hyphenated and joined; the verse's id.
    std::array<bool, 8> m_abLyricJoined{};
    std::array<int, 8> m_anLyricIds{};
    int m_nGlissandoId = -1; // only one glissando is open at a time
    bool m_bGlissandoOpen = false;
    int m_nMasterCount = 0;    // entries of the score part's master table
    int m_nWrittenInSystem = 0; // staves of the current system written so far
    int m_nSystemStaves = 0;    // staves the current system's barlines count
};
