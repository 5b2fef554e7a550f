#pragma once
// The score tree: one score per document, as fixed-size records in movable
// memory blocks.
//
//   ScoreHeader            undo journal and up to nine versions of the score
//     ScoreContext         one version (level 16): up to 32 score parts
//       ScorePart          level 32: up to 64 pages
//         ScorePage        level 64: up to 36 systems
//           ScoreSystem    level 128: up to 36 staves
//             Stave        level 256: the object stream of one staff (stave_block.h)
//
// A parent keeps a count and a fixed array of its children's block handles in
// index order. A child is addressed only while locked, and it is locked exactly
// while some cursor has it selected. Records that are copied byte for byte
// (staff tables, page formats, part and MIDI tables) keep their exact sizes;
// records that hold pointers are in-memory only.

#include "platform/memory_block.h"
#include "store/page_format.h"
#include "store/srect.h"

#include <cstdint>

using platform::HBLOCK;

// Level codes: how deep a cursor's selection reaches.
enum ScoreLevel : std::int16_t {
    SL_SCORE = 16,
    SL_SCOREPART = 32,
    SL_PAGE = 64,
    SL_SYSTEM = 128,
    SL_STAVE = 256,
};

inline constexpr int kMaxScoreParts = 32;
inline constexpr int kMaxPages = 64;
inline constexpr int kMaxSystems = 36;
inline constexpr int kMaxStaves = 36;
inline constexpr int kMaxParts = 36;
inline constexpr int kVoicesPerPart = 4;
inline constexpr int kMaxStaffTypes = 16;
inline constexpr int kMaxInstrumentTemplates = 256;
inline constexpr int kCursorCount = 4;
inline constexpr int kWorkCursor = 3;
inline constexpr int kVersionRing = 8;
inline constexpr int kScratchSlot = 8;
inline constexpr int kActionRing = 150;
inline constexpr int kTempFileRing = 16;
inline constexpr int kCursorSetRing = 64;
inline constexpr int kSnapshotRing = 128;
inline constexpr int kPathLength = 260;
inline constexpr int kMidiPorts = 32;
inline constexpr int kMidiChannels = 16;

// ---- Tables copied byte for byte ------------------------------------------------

struct StaffType {
    std::int16_t m_nLineCount;
    std::int16_t m_nSize; // 100 = normal
    std::int16_t m_nExtra;
};

struct StaffTypeTable {
    std::int16_t m_nCount;
    StaffType m_aTypes[kMaxStaffTypes];
};
static_assert(sizeof(StaffTypeTable) == 98);

//   offset size field
//   0      2    the entry's own index
//   2      26   name
//   28     12   abbreviation
//   40     2    General MIDI program (low byte used)
//   42     2    transposition in semitones (low byte used)
//   44     4    colour
//   48     1    template byte that staff entries refer to
//   49     3    spare
struct InstrumentTemplate {
    std::uint16_t m_nIndex;
    char m_szName[26];
    char m_szAbbrev[12];
    std::int16_t m_nProgram;
    std::int16_t m_nTransposition;
    std::uint32_t m_dwColour;
    std::uint8_t m_bTemplate;
    std::uint8_t m_abSpare[3];
};
static_assert(sizeof(InstrumentTemplate) == 52);

struct InstrumentTemplateTable {
    std::uint16_t m_awHeader[4]; // word 0: the count, at most 256
    InstrumentTemplate m_aEntries[kMaxInstrumentTemplates];

    int Count() const { return m_awHeader[0]; }
};
static_assert(sizeof(InstrumentTemplateTable) == 8 + 256 * 52);

//   offset size field
//   0      1    template byte (0 = not made from a template)
//   1      1    part the staff belongs to; a system's staves are ordered by
//                it; also the staff id the MIDI mirror knows it by
//   2      1    stave slot: the staff's place in its system's table
//   3      1    staff type: index into the StaffTypeTable
//   4      4    instrument template of each of the part's four voices
//   8      2    gap below the staff (100 when new)
//   10     2    bracket and brace group bits
struct StaffEntry {
    std::uint8_t m_bTemplate;
    std::uint8_t m_bPart;
    std::uint8_t m_bStaveSlot;
    std::uint8_t m_bStaffType;
    std::uint8_t m_abVoiceTemplates[kVoicesPerPart];
    std::int16_t m_nGapBelow;
    std::uint16_t m_wGroupBits;
};
static_assert(sizeof(StaffEntry) == 12);

struct SystemStaffTable {
    std::int16_t m_nDefined; // nonzero = in use (files do not keep it)
    std::int16_t m_nLeftIndent;
    std::int16_t m_nRightIndent;
    std::int16_t m_nCount; // at most 36
    StaffEntry m_aEntries[kMaxStaves];
};
static_assert(sizeof(SystemStaffTable) == 440);

struct PartEntry {
    std::int16_t m_nTemplate; // -1 = the part has names of its own
    char m_szName[128];
    char m_szAbbrev[16];
};
static_assert(sizeof(PartEntry) == 146);

//   byte field                                                   default
//   0    port 0..31, 255 = not assigned                           255
//   1    channel 0..15 (9 = drums), 255 = not assigned            255
//   2    in use                                                   0
//   3    program from the voice's template (1) or from byte 4     1
//   4    own program                                              0
//   5    muted                                                    0
//   6    volume                                                   100
//   7    pan, signed (MIDI pan controller - 64)                   0
//   8    transposition from the template (1) or from byte 9       1
//   9    own transposition in semitones, signed                   0
struct VoiceMidi {
    std::uint8_t m_bPort;
    std::uint8_t m_bChannel;
    std::uint8_t m_bInUse;
    std::uint8_t m_bProgramFromTemplate;
    std::uint8_t m_bProgram;
    std::uint8_t m_bMuted;
    std::uint8_t m_bVolume;
    std::int8_t m_nPan;
    std::uint8_t m_bTranspositionFromTemplate;
    std::int8_t m_nTransposition;
};
static_assert(sizeof(VoiceMidi) == 10);

// ---- Tree nodes ---------------------------------------------------------------

// Selection marks in the leading byte of every node: bit 7 marks a selected
// node; on pages and systems bit 6 marks one that holds a selection. They
// belong to the session, not to the file.
inline constexpr std::uint8_t kNodeSelected = 0x80;
inline constexpr std::uint8_t kHoldsSelection = 0x40;

struct ScorePart {
    std::uint8_t m_bFlags; // bit 3: alternating pan for two-staff score parts
    std::uint8_t m_abKept[2];
    std::uint8_t m_bFlags2; // bit 3: widened horizontal search
    PageFormat m_Format;
    SystemStaffTable m_Master; // the staves a new system receives
    PartEntry m_aParts[kMaxParts];
    VoiceMidi m_aMidi[kMaxParts][kVoicesPerPart];
    std::uint16_t m_wWord;
    std::uint8_t m_bHeaderVisibility; // bit 0 title, 1 composer line, 2 part name
    std::uint8_t m_bFlags3;           // files keep the low 7 bits
    char m_szName[128];
    char m_szAbbrev[16];
    std::int16_t m_nPageCount;
    HBLOCK m_ahPages[kMaxPages];
};

struct ScorePage {
    std::uint8_t m_abKept[2];
    PageFormat m_Format;
    char m_szName[256]; // file name of the page image it was recognised from
    std::uint16_t m_wTag;
    std::int16_t m_nSystemCount;
    HBLOCK m_ahSystems[kMaxSystems];
};

struct ScoreSystem {
    std::uint8_t m_abKept[2];
    SystemStaffTable m_StaffTable;
    SRect m_rcSystem; // page coordinates
    std::int16_t m_nStaveCount;
    HBLOCK m_ahStaves[kMaxStaves];
};

// ---- Cursors ------------------------------------------------------------------

// Where iteration over one stave's object stream stands. Offsets are from the
// start of the stream; a zero chord, stem or note offset means none.
struct StaveIterSlot {
    std::int16_t m_nPrevChord;
    std::int16_t m_nChord;
    std::int16_t m_nStem;
    std::int16_t m_nNote;
    std::int16_t m_nPrevObject;
    std::int16_t m_nObject;
    std::uint8_t* m_pObject; // address of the current object while selected
};

// Index into ScoreCursor's per-level arrays.
enum CursorDepth { CD_SCOREPART = 0, CD_PAGE = 1, CD_SYSTEM = 2, CD_STAVE = 3 };

// The level code of a node at a depth, and of its parent.
inline constexpr int LevelOfDepth(int depth)
{
    return SL_SCOREPART << depth;
}
inline constexpr int ParentLevelOfDepth(int depth)
{
    return SL_SCORE << depth;
}

// Invariant: the blocks of the levels down to m_nLevel are locked by this
// cursor; indices and addresses below the level are -1 and null.
struct ScoreCursor {
    std::int16_t m_nLevel;
    std::int16_t m_anIndex[4]; // score part, page, system, stave; -1 = none
    HBLOCK m_ahBlock[4];
    ScorePart* m_pScorePart;
    ScorePage* m_pPage;
    ScoreSystem* m_pSystem;
    std::uint8_t* m_pStave;
    StaveIterSlot m_aSlots[kMaxStaves];
};

// A saved cursor position.
struct CursorMark {
    std::int16_t m_anIndex[4]; // score part, page, system, stave
    std::int16_t m_nPrevChord;
    std::int16_t m_nChord;
    std::int16_t m_nStem;
    std::int16_t m_nNote;
    std::int16_t m_nPrevObject;
    std::int16_t m_nObject;
    std::int16_t m_nCurrent;
};
static_assert(sizeof(CursorMark) == 22);

// ---- Versions and the header ----------------------------------------------------

struct MidiBookkeeping {
    std::uint8_t m_bNextPort;
    std::uint8_t m_bNextChannel;
    std::int16_t m_nStep;
    std::uint8_t m_bSoloPort;    // 255 = none
    std::uint8_t m_bSoloChannel; // 255 = none
    std::uint8_t m_abUsage[kMidiPorts][kMidiChannels];
    std::uint8_t m_abPortBytes[kMidiPorts];
    std::uint8_t m_bExtra;
};

struct ScoreContext {
    StaffTypeTable m_StaffTypes;
    InstrumentTemplateTable m_Templates;
    ScoreCursor m_aCursors[kCursorCount];
    PageFormat m_Format;
    std::int16_t m_nScorePartCount;
    HBLOCK m_ahScoreParts[kMaxScoreParts];
    char m_szTitle[48];
    char m_szSubtitle[48];
    std::int16_t m_nTempo;
    std::int16_t m_nStartMeasure;
    std::int16_t m_nBeatUnit;
    // Graphical-controller data, owned by the tempo and velocity controllers.
    std::uint16_t m_nControllerLength;
    HBLOCK m_hControllerData;
    std::uint8_t* m_pControllerData;
    MidiBookkeeping m_Midi;
};

// What a whole-score edit may change outside the staves (score_heads.h):
// the title and subtitle, and each score part's header.

// The score part flag bits that say its header was placed.
inline constexpr std::uint8_t kScorePartHeaderFlags = 0x0C;

struct ScorePartHead {
    std::uint16_t m_wTop; // ScorePart::m_wWord
    std::uint8_t m_bVisibility;
    std::uint8_t m_bFlags; // the kScorePartHeaderFlags bits
    char m_szName[128];
};

struct ScoreHeads {
    char m_szTitle[48];
    char m_szSubtitle[48];
    std::int16_t m_nScoreParts; // how many of m_aParts are held
    ScorePartHead m_aParts[kMaxScoreParts];
};

struct RingIndices {
    std::int16_t m_nOldest;
    std::int16_t m_nCurrent;
    std::int16_t m_nNewest;
};

struct ScoreHeader {
    HBLOCK m_hSelf;
    std::int32_t m_nUndoEnabled;
    std::int32_t m_nRecordGate;
    std::int16_t m_nCanUndo;
    std::int16_t m_nCanRedo;

    RingIndices m_Actions;
    std::uint16_t m_awActions[kActionRing];

    std::int16_t m_nSlotToFree;
    std::int16_t m_nOldestSlot;
    std::int16_t m_nActiveSlot;
    std::int16_t m_nNewestSlot;
    HBLOCK m_ahVersions[kVersionRing + 1];
    ScoreContext* m_apVersions[kVersionRing + 1];
    char m_aszVersionFiles[kVersionRing][kPathLength];

    RingIndices m_TempFiles;
    char m_aszTempFiles[kTempFileRing][kPathLength];
    // The heads beside each whole-score snapshot, by the same index.
    ScoreHeads m_aTempHeads[kTempFileRing];

    RingIndices m_CursorSets;
    ScoreCursor m_aCursorSets[kCursorSetRing][kCursorCount];

    RingIndices m_Snapshots;
    HBLOCK m_ahSnapshots[kSnapshotRing];
    std::int16_t m_anSnapshotSlots[kSnapshotRing];
    ScoreCursor m_aSnapshotCursors[kSnapshotRing];

    std::uint16_t m_wVersionFreed;
    std::uint16_t m_wSpare;
    std::uint16_t m_wJournalFlags;
};

// Packed position: score part << 24 | page << 16 | system << 8 | stave.
using ScorePos = std::uint32_t;

inline constexpr ScorePos MakeScorePos(int scorePart, int page, int system, int stave)
{
    return (static_cast<ScorePos>(scorePart & 0x1f) << 24) |
           (static_cast<ScorePos>(page & 0xff) << 16) |
           (static_cast<ScorePos>(system & 0xff) << 8) | static_cast<ScorePos>(stave & 0xff);
}
