#pragma once
// The state the import keeps while it walks the chunks of one NIFF staff,
// and the symbols it gathers there to make later: ties (after the last
// page), slurs and trills (at the end of each staff). Private to the
// importer's files.

#include "niff/import/niff_image.h"
#include "store/srect.h"

#include <cstdint>
#include <map>
#include <vector>

// NIFF tags the import reads.
namespace niff_tag
{
inline constexpr int kPlacement = 1;
inline constexpr int kAnchorOverride = 3;
inline constexpr int kBezierIncoming = 5;
inline constexpr int kBezierOutgoing = 6;
inline constexpr int kGraceNote = 14;
inline constexpr int kHeight = 17;
inline constexpr int kId = 18;
inline constexpr int kInvisible = 19;
inline constexpr int kLogicalPlacement = 22;
inline constexpr int kNumberOfFlags = 27;
inline constexpr int kNumberOfNodes = 28;
inline constexpr int kRestNumeral = 35;
inline constexpr int kStaffName = 41;
inline constexpr int kTieDirection = 44;
inline constexpr int kTupletDescription = 45;
inline constexpr int kVoiceId = 47;
inline constexpr int kWidth = 48;
// A tag of the program's own on a "part": its instrument's MIDI program.
inline constexpr int kPartProgram = 162;
} // namespace niff_tag

// The score picks the voice of a stem that names none.
inline constexpr int kNiffScoreVoice = 255;

// The running position of a staff walk: the measure base and the event
// point, relative to the NIFF staff, in the file's units.
struct NiffSlicePosition {
    std::int64_t nBase = 0;
    std::int64_t nX = 0;
    std::int64_t nY = 0;
};

// One tuplet of a staff walk, by its NIFF id.
struct NiffTupletState {
    int nGroup = 0;
    int nCount = 0;
    int nSeen = 0;
    int nRatioA = 0;
    int nRatioB = 0;
    bool bInvisible = false;
};

// A waiting tuplet node: the tuplet's key and the node's number.
struct NiffTupletNode {
    int nKey = 0;
    int nNode = 0;
};

struct NiffEventWalk {
    NiffSlicePosition position;
    bool bNewSlice = false;
    // The current stem.
    bool bSkip = false;
    bool bFirstNotePending = false;
    bool bUp = false;
    bool bInvisible = false;
    bool bPlacement = false;
    int nFlags = 0;
    int nVoice = kNiffScoreVoice;
    // The stem's event point: the slice's with the stem's placement.
    std::int64_t nEventX = 0;
    std::int64_t nEventY = 0;
    NiffChunk beam;
    NiffChunk tremolo;
    std::vector<NiffChunk> aArticulations;
    std::vector<NiffChunk> aOrnaments;
    std::vector<NiffChunk> aSlurs;
    // Offsets in the stave, -1 when none.
    int nChord = -1;
    int nStem = -1;
    int nNote = -1;
    std::uint32_t nPreviousKind = 0;
    int nArpeggio = -1;
    bool bGlissandoStarts = true;
    // The stem the last "glis" marked.
    int nGlissandoStem = -1;
    std::map<int, NiffTupletState> tuplets;
    std::vector<NiffTupletNode> aWaitingTuplets;
    int nNextOwnTuplet = -1;
};

// A tie waiting for the end of the import. Its first note is named by
// what stays true while the rest of the stave is converted and laid out:
// its chord's number among the stave's chords of its kind (a grace chord
// or not), its stem's among the chord's stems, and its staff position.
struct NiffTieStart {
    int nPage = 0;
    int nSystem = 0;
    int nStave = 0;
    bool bGrace = false;
    int nChord = 0;
    int nStem = 0;
    int nPosition = 0;
    int nDirection = 0;
    bool bInvisible = false;
};

// Both sides of a slur, page coordinates; a side not met stays unknown.
struct NiffSlurSides {
    bool bStart = false;
    bool bEnd = false;
    SPoint startChord{};
    SPoint endChord{};
    bool bStartPoint = false;
    bool bEndPoint = false;
    SPoint startPoint{};
    SPoint endPoint{};
    bool bStartControl = false;
    bool bEndControl = false;
    SPoint startControl{};
    SPoint endControl{};
    int nDirection = 1;
    bool bInvisible = false;
};

// A trill of the staff; an entry whose end never came is dropped.
struct NiffTrill {
    SPoint start{};
    SPoint end{};
    bool bEnd = false;
    int nGlyph = 0;
    int nId = -1;
    bool bInvisible = false;
};

// A pedal line of the staff by its NIFF id; one of a single point is
// dropped.
struct NiffPedalLine {
    std::vector<SPoint> aPoints;
    int nKind = 0;
    int nHeight = 0;
    bool bInvisible = false;
};
