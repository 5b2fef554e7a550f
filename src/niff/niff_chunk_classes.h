#pragma once
// The typed data chunks: one class per chunk id and width of string offsets
// (a template over the width W, 2 or 4, where a fixed part holds a
// STROFFSET). Each setter stores its field at its offset, high byte first:
// BYTE and SIGNEDBYTE setters the low 8 bits, SHORT setters the low 16,
// STROFFSET setters W bytes; a RATIONAL setter takes numerator and
// denominator and stores them as two SHORTs (reduced when they do not fit
// as given; when not even then, nothing is stored, the form is told and the
// setter answers false). Setters never change sizes.
//
// Fixed parts (offset: type, field):
//
//   "nnfo" 14     0: 8 bytes version text, zero-filled; 8: BYTE program type;
//                 9: BYTE standard units; 10: SHORT absolute units;
//                 12: SHORT MIDI clocks per quarter note
//   "part" 6+2W   0: SHORT part id; 2: STROFFSET name; 2+W: STROFFSET
//                 abbreviation; 2+2W: BYTE staves; 3+2W: SIGNEDBYTE MIDI
//                 channel; 4+2W: SIGNEDBYTE MIDI cable; 5+2W: SIGNEDBYTE
//                 transposition
//   "fntd" W+7    0: STROFFSET font name; W: SHORT size; W+2: SHORT space
//                 height; W+4: SHORT where; W+6: BYTE style
//   "stfg" 5      0: BYTE grouping type; 1: SHORT first staff; 3: SHORT last
//   "tmsl" 5      0: BYTE type; 1: RATIONAL start time
//   "note", "rest" 6   0: BYTE shape; 1: SIGNEDBYTE staff step;
//                 2: RATIONAL duration
//   "beam" 2      0: BYTE parts to the left; 1: BYTE parts to the right
//   "acdl", "arpg", "dynm", "fing", "hrpn", "pren", "pdlp" 1   0: BYTE
//   "keys" 1      0: SIGNEDBYTE key code
//   "artc", "ornm" 2   0: SHORT shape
//   "time" 2      0: SIGNEDBYTE top number; 1: BYTE bottom number
//   "clef" 3      0: BYTE shape; 1: SIGNEDBYTE staff step; 2: SIGNEDBYTE octave
//   "barl" 4      0: BYTE type; 1: BYTE extends to; 2: SHORT staves
//   "rept" 3      0: SHORT repeat sign code; 2: BYTE second code
//   "tmlo" 2      0: BYTE stroke count; 1: BYTE second count
//   "altg" 1+W    0: BYTE bracket shape; 1: STROFFSET text
//   "chrd", "text" W   0: STROFFSET text
//   "lyrc" 1+W    0: STROFFSET text; W: BYTE verse number
//   "gtgr" 2+W    0: BYTE frets; 1: BYTE strings; 2: STROFFSET text
//   "octv" 3+W    0: BYTE octaves; 1: BYTE above or below; 2: BYTE type;
//                 3: STROFFSET text
//   "tmpo" 6+W    0: STROFFSET text; W: RATIONAL beat unit; W+4: SHORT beats
//                 per minute
//   "pghd", "syhd", "sthd", "stem", "augd", "slur", "tie ", "tupl", "glis" 0

#include "niff/niff_bytes.h"
#include "niff/niff_chunk_lengths.h"
#include "niff/niff_data_chunk.h"

#include <cstdint>
#include <string_view>

// A chunk of id `ChunkId` whose fixed part has the size the chunk length table
// gives it with string offsets of `W` bytes.
template <std::uint32_t ChunkId, int W = 2>
class CNiffTableChunk : public CNiffFixedChunk<ChunkId, NiffFixedSize(ChunkId, W)>
{
    static_assert(NiffFixedSize(ChunkId, W) >= 0, "the chunk length table holds every data chunk");

protected:
    static constexpr int kWidth = W;
    CNiffTableChunk() = default;
    ~CNiffTableChunk() = default;
};

// A chunk whose values are all in tags.
template <std::uint32_t ChunkId> class CNiffTagsOnlyChunk final : public CNiffTableChunk<ChunkId>
{
    static_assert(NiffFixedSize(ChunkId, 2) == 0);
};

using CNiffPageHeader = CNiffTagsOnlyChunk<NiffFourCC("pghd")>;
using CNiffSystemHeader = CNiffTagsOnlyChunk<NiffFourCC("syhd")>;
using CNiffStaffHeader = CNiffTagsOnlyChunk<NiffFourCC("sthd")>;
using CNiffStem = CNiffTagsOnlyChunk<NiffFourCC("stem")>;
using CNiffAugmentationDot = CNiffTagsOnlyChunk<NiffFourCC("augd")>;
using CNiffSlur = CNiffTagsOnlyChunk<NiffFourCC("slur")>;
using CNiffTie = CNiffTagsOnlyChunk<NiffFourCC("tie ")>;
using CNiffTuplet = CNiffTagsOnlyChunk<NiffFourCC("tupl")>;
using CNiffGlissando = CNiffTagsOnlyChunk<NiffFourCC("glis")>;

class CNiffAccidental final : public CNiffTableChunk<NiffFourCC("acdl")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
};
class CNiffArpeggio final : public CNiffTableChunk<NiffFourCC("arpg")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
};
class CNiffDynamic final : public CNiffTableChunk<NiffFourCC("dynm")>
{
public:
    void SetCode(int code) { PutByte(0, code); }
};
class CNiffFingering final : public CNiffTableChunk<NiffFourCC("fing")>
{
public:
    void SetFingering(int finger) { PutByte(0, finger); }
};
class CNiffHairpin final : public CNiffTableChunk<NiffFourCC("hrpn")>
{
public:
    void SetDirection(int direction) { PutByte(0, direction); }
};
class CNiffParenthesis final : public CNiffTableChunk<NiffFourCC("pren")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
};
class CNiffPianoPedal final : public CNiffTableChunk<NiffFourCC("pdlp")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
};
class CNiffKeySignature final : public CNiffTableChunk<NiffFourCC("keys")>
{
public:
    void SetKeyCode(int code) { PutByte(0, code); }
};
class CNiffArticulation final : public CNiffTableChunk<NiffFourCC("artc")>
{
public:
    void SetShape(int shape) { PutShort(0, shape); }
};
class CNiffOrnament final : public CNiffTableChunk<NiffFourCC("ornm")>
{
public:
    void SetShape(int shape) { PutShort(0, shape); }
};

class CNiffNiffInfo final : public CNiffTableChunk<NiffFourCC("nnfo")>
{
public:
    // At most 8 characters; the rest of the 8 bytes are zero, so a text of 8
    // characters or more has no terminating zero.
    void SetVersion(std::string_view text)
    {
        for (int i = 0; i < 8; ++i)
            PutByte(i, i < int(text.size()) ? text[std::size_t(i)] : 0);
    }
    void SetProgramType(int type) { PutByte(8, type); }
    void SetStandardUnits(int units) { PutByte(9, units); }
    void SetAbsoluteUnits(int units) { PutShort(10, units); }
    void SetMidiClocksPerQuarter(int clocks) { PutShort(12, clocks); }
};

template <int W> class CNiffPart final : public CNiffTableChunk<NiffFourCC("part"), W>
{
public:
    void SetPartId(int id) { this->PutShort(0, id); }
    void SetName(std::int32_t offset) { this->PutOffset(2, W, offset); }
    void SetAbbreviation(std::int32_t offset) { this->PutOffset(2 + W, W, offset); }
    void SetNumberOfStaves(int staves) { this->PutByte(2 + 2 * W, staves); }
    void SetMidiChannel(int channel) { this->PutByte(3 + 2 * W, channel); }
    void SetMidiCable(int cable) { this->PutByte(4 + 2 * W, cable); }
    void SetTransposition(int transposition) { this->PutByte(5 + 2 * W, transposition); }
};

template <int W> class CNiffFontDescription final : public CNiffTableChunk<NiffFourCC("fntd"), W>
{
public:
    void SetFontName(std::int32_t offset) { this->PutOffset(0, W, offset); }
    void SetSize(int size) { this->PutShort(W, size); }
    void SetSpaceHeight(int height) { this->PutShort(W + 2, height); }
    void SetWhere(int where) { this->PutShort(W + 4, where); }
    // Bit 0 bold, bit 1 italic, bit 2 underline.
    void SetStyle(int style) { this->PutByte(W + 6, style); }
};

class CNiffStaffGrouping final : public CNiffTableChunk<NiffFourCC("stfg")>
{
public:
    void SetGroupingType(int type) { PutByte(0, type); }
    void SetFirstStaff(int staff) { PutShort(1, staff); }
    void SetLastStaff(int staff) { PutShort(3, staff); }
};

class CNiffTimeSlice final : public CNiffTableChunk<NiffFourCC("tmsl")>
{
public:
    // 1 measure start, 2 event.
    void SetType(int type) { PutByte(0, type); }
    bool SetStartTime(std::uint32_t num, std::uint32_t den) { return PutRationalAt(1, num, den); }
};

class CNiffNotehead final : public CNiffTableChunk<NiffFourCC("note")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
    void SetStaffStep(int step) { PutByte(1, step); }
    bool SetDuration(std::uint32_t num, std::uint32_t den) { return PutRationalAt(2, num, den); }
};

class CNiffRest final : public CNiffTableChunk<NiffFourCC("rest")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
    void SetStaffStep(int step) { PutByte(1, step); }
    bool SetDuration(std::uint32_t num, std::uint32_t den) { return PutRationalAt(2, num, den); }
};

class CNiffBeam final : public CNiffTableChunk<NiffFourCC("beam")>
{
public:
    void SetPartsToLeft(int parts) { PutByte(0, parts); }
    void SetPartsToRight(int parts) { PutByte(1, parts); }
};

class CNiffTimeSignature final : public CNiffTableChunk<NiffFourCC("time")>
{
public:
    // Negative values are symbol codes.
    void SetTopNumber(int top) { PutByte(0, top); }
    void SetBottomNumber(int bottom) { PutByte(1, bottom); }
};

class CNiffClef final : public CNiffTableChunk<NiffFourCC("clef")>
{
public:
    void SetShape(int shape) { PutByte(0, shape); }
    void SetStaffStep(int step) { PutByte(1, step); }
    void SetOctaveNumber(int octave) { PutByte(2, octave); }
};

class CNiffBarline final : public CNiffTableChunk<NiffFourCC("barl")>
{
public:
    void SetType(int type) { PutByte(0, type); }
    void SetExtendsTo(int extendsTo) { PutByte(1, extendsTo); }
    void SetNumberOfStaves(int staves) { PutShort(2, staves); }
};

class CNiffRepeatSign final : public CNiffTableChunk<NiffFourCC("rept")>
{
public:
    void SetRepeatSignCode(int code) { PutShort(0, code); }
    void SetSecondCode(int code) { PutByte(2, code); }
};

class CNiffTremolo final : public CNiffTableChunk<NiffFourCC("tmlo")>
{
public:
    void SetStrokeCount(int strokes) { PutByte(0, strokes); }
    void SetSecondCount(int count) { PutByte(1, count); }
};

template <int W> class CNiffAlternateEnding final : public CNiffTableChunk<NiffFourCC("altg"), W>
{
public:
    void SetBracketShape(int shape) { this->PutByte(0, shape); }
    void SetText(std::int32_t offset) { this->PutOffset(1, W, offset); }
};

template <int W> class CNiffChordSymbol final : public CNiffTableChunk<NiffFourCC("chrd"), W>
{
public:
    void SetText(std::int32_t offset) { this->PutOffset(0, W, offset); }
};

template <int W> class CNiffText final : public CNiffTableChunk<NiffFourCC("text"), W>
{
public:
    void SetText(std::int32_t offset) { this->PutOffset(0, W, offset); }
};

template <int W> class CNiffLyric final : public CNiffTableChunk<NiffFourCC("lyrc"), W>
{
public:
    void SetText(std::int32_t offset) { this->PutOffset(0, W, offset); }
    void SetVerseNumber(int verse) { this->PutByte(W, verse); }
};

template <int W> class CNiffGuitarGrid final : public CNiffTableChunk<NiffFourCC("gtgr"), W>
{
public:
    void SetNumberOfFrets(int frets) { this->PutByte(0, frets); }
    void SetNumberOfStrings(int strings) { this->PutByte(1, strings); }
    void SetText(std::int32_t offset) { this->PutOffset(2, W, offset); }
};

template <int W> class CNiffOctaveSign final : public CNiffTableChunk<NiffFourCC("octv"), W>
{
public:
    void SetNumberOfOctaves(int octaves) { this->PutByte(0, octaves); }
    void SetAboveOrBelow(int where) { this->PutByte(1, where); }
    void SetType(int type) { this->PutByte(2, type); }
    void SetText(std::int32_t offset) { this->PutOffset(3, W, offset); }
};

template <int W> class CNiffTempoMarking final : public CNiffTableChunk<NiffFourCC("tmpo"), W>
{
public:
    void SetText(std::int32_t offset) { this->PutOffset(0, W, offset); }
    bool SetBeatUnit(std::uint32_t num, std::uint32_t den)
    {
        return this->PutRationalAt(W, num, den);
    }
    void SetBeatsPerMinute(int beats) { this->PutShort(W + 4, beats); }
};
