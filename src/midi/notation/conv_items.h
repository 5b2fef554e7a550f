#pragma once
// The conversion's own note model: items that stand for notes, rests and bar
// markers, chained into singly linked streams (CVoiceStream). An item belongs
// to the stream that links it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMidiEvent;

enum ConvItemKind : int {
    kConvBar = 1,
    kConvNote = 2,
    kConvRest = 4,
};

// noteFlags bits.
inline constexpr int kNoteShort = 0x1; // shorter than a quarter: flagged
inline constexpr int kNoteBeamed = 0x2;
inline constexpr int kNoteStemDown = 0x4;
inline constexpr int kNoteStemUp = 0x8;
// Value codes: a whole note, each further code halving it; a quarter note
// (longer codes are flagged and can be beamed: a beam count is the code less
// the quarter's).
inline constexpr int kWholeValueCode = 2;
inline constexpr int kQuarterValueCode = 4;
// tieFlags: tied to the next piece.
inline constexpr int kTieToNext = 0x40;
// The velocity of a note made by cutting another.
inline constexpr std::uint8_t kSplitVelocity = 85;
// The channel of a note that was given none.
inline constexpr std::uint8_t kNoChannel = 16;

// One syllable of a note's lyric with its flag byte (word end, continued,
// or an extender).
struct LyricSyllable {
    std::string text;
    std::uint8_t flag = 0;
};

class CConvItem
{
public:
    CConvItem() = default;
    virtual ~CConvItem() = default;
    CConvItem(const CConvItem&) = delete;
    CConvItem& operator=(const CConvItem&) = delete;

    // Items come from blocks of the conversion's own (conv_item_pool.cpp):
    // a staff makes and drops tens of thousands of them, and items made one
    // after another then lie side by side in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size);

    virtual int GetStart() { return 0; }
    virtual int GetEnd() { return 0; }
    // The cached length after it is computed.
    virtual int GetLength() { return 0; }
    virtual int GetPositiveLength() { return 0; }
    virtual int GetKey() { return 0; }

    bool IsBar() const { return kind == kConvBar; }
    bool IsNote() const { return kind == kConvNote; }
    bool IsRest() const { return kind == kConvRest; }

    // The fields go in the order that leaves no gaps, and the small ones are
    // narrow: a long song's staff holds tens of thousands of items, and
    // every step walks them.

    // The next item of the stream (owned by the stream).
    CConvItem* next = nullptr;
    // The MIDI note-on the note was read from; null for made items.
    CMidiEvent* event = nullptr;
    // The note's lyric syllables; null when it has none.
    std::unique_ptr<std::vector<LyricSyllable>> lyric;
    // Ticks; -1 = unset.
    int start = -1;
    int end = -1;
    // Bar markers: the measure index; notes and rests after measure
    // preparation: the measure they belong to.
    int measure = 0;
    // A note read from the song: the MIDI note's length, kept as it was
    // read (its note-off is found only through the song); other items: the
    // cached length after it is computed.
    int length = 0;
    // 2 whole, 3 half, 4 quarter, 5 eighth ...; negative: added to the chord
    // before it with the value of its magnitude.
    std::int16_t valueCode = 0;
    // Voice stream index 0..3; -1 right after reading.
    std::int8_t voice = 0;
    std::int8_t kind = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    std::uint8_t channel = kNoChannel;
    std::int8_t dots = 0;
    std::uint8_t noteFlags = 0;
    std::uint8_t triplet = 0;
    std::uint8_t tieFlags = 0;
    // Beam counts toward the previous and the next chord (0 = none).
    std::int8_t beamLeft = 0;
    std::int8_t beamRight = 0;
};

class CConvNote : public CConvItem
{
public:
    CConvNote();
    // A note cut off another: `key` from `start` to `end`, velocity 85.
    CConvNote(int key, int start, int end, int voice);

    // The start or end field; when unset, the tick of the note-on or of its
    // note-off (then cached).
    int GetStart() override;
    int GetEnd() override;
    // end - start when start or end is not 0, else the MIDI note's length.
    int GetLength() override;
    int GetPositiveLength() override;
    // The key field when not 0, else the MIDI note's key.
    int GetKey() override;
};

class CConvRest : public CConvItem
{
public:
    CConvRest(int start, int end, int voice, int measure);

    int GetStart() override { return start; }
    int GetEnd() override { return end; }
    int GetLength() override;
};

class CConvBar : public CConvItem
{
public:
    CConvBar(int start, int end, int measure);

    int GetStart() override { return start; }
    int GetEnd() override { return end; }
};
