#pragma once
// CChordCursor: the object cursor of chords ("vrte", 24 bytes; the chord
// operations also take grace chords, "grcn"). Its serialised form carries the
// chord's lyric: the record, the lyric string and a zero byte.

#include "store/obj_cursor.h"

class CNoteHeads;
struct TextStyle;

class CChordCursor : public CObjCursor
{
public:
    CChordCursor() = default;
    CChordCursor(IScoreHost* score, int cursor, int offset) : CObjCursor(score, cursor, offset) {}

    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;
    int Serialize(std::uint8_t* buffer) const override;
    int GetSerializedSize(const std::uint8_t* data, std::size_t available) const override;

    using CObjCursor::CreateDetached;
    using CObjCursor::FindAt;
    // The first "vrte" whose box holds the stave point.
    int FindAt(int x, int y);
    // An owned zeroed "vrte"; true on success.
    bool CreateDetached();

    // The current record as a 24-byte "vrte" or "grcn"; null otherwise.
    std::uint8_t* GetChord() const;
    // Removes a stream chord with its whole group and its lyric; for any
    // other record behaves as Discard.
    int DeleteChord();
    // From a chord, to the last "vrte" before it (staying when none); the
    // position. A detached record returns the position at once.
    int PrevChord();

    // ---- Stems of the chord; the position is kept ----------------------------------
    // Mode 0 (or no walk under way) starts at the chord, 0x7FFF goes on; the
    // offset of the next stem, -1 at the end.
    int NextStem(int mode);
    std::uint8_t* GetFirstStem();
    std::uint8_t* GetNextStem();
    // The offset of the stem the record walk returned last.
    int GetStemOffset() const { return m_nRecStem; }

    // For a "vrte" or "grcn": places its stems so that heads of different
    // voices do not collide (chord_layout.h), with `mode` and `flagPosition`
    // passed to the per-stem layout and the overlap-notes option of the
    // document options. False for any other record.
    bool LayoutStems(int mode, int flagPosition);
    // The same against the heads of the chord's stave read already.
    bool LayoutStems(const CNoteHeads& heads, int mode, int flagPosition);

    // Hides, shows or toggles every stem with its notes; the first stem's
    // hidden bit before, -1 when the chord has no stem.
    int SetHiddenAll(int mode);
    // Sets the selected bit of every stem (not of the notes).
    void SelectStems();
    // Moves the chord's box and each stem's box by dx.
    void ShiftBy(int dx);
    // The union of the stems' boxes; the chord's own box without stems.
    int GetStemsRect(LRect& rect) const;

    // ---- The chord's arpeggio (arpeggios.cpp) --------------------------------------
    // For a "vrte" whose "arpg" stands before its first stem: binds
    // `arpeggio` (when given) to it and returns true. The position is kept.
    bool GetArpeggio(CObjCursor* arpeggio) const;
    // The box left of the chord's arpeggio, else of the chord.
    int GetLeftX() const;
    // range[0] becomes the largest right edge of the chords, clefs, time and
    // key signatures and barlines before the chord, range[1] the smallest
    // left edge of those after it (a chord's arpeggio counting for it); the
    // caller starts the range at the extreme values. True.
    bool GetFreeRange(int range[2]) const;

    // ---- The chord's lyric in the stave's text table -------------------------------
    // Adds, replaces (with null: removes) the lyric; the index now in the
    // chord, 0 without a string or room. 0 and no change for a record that is
    // no chord and for a detached one.
    int SetLyric(const char* text);
    std::uint8_t* GetLyricEntry() const;
    const char* GetLyric() const;
    // The lyric's style index, 0 when it is no style of the score.
    int GetLyricAttr() const;
    // Stores a style of the score and returns it, else 0; without a lyric
    // returns `style` unchanged.
    int SetLyricAttr(int style);
    TextStyle* GetLyricFont() const;
    // The box the lyric's syllables are centred on, stave-relative: the
    // chord's own box. 0 (and the rectangle untouched) without a chord.
    int GetLyricRect(LRect& rect) const;

private:
    // Within the chord's own group only.
    int nextStemAfter(int offset) const;
    int lyricIndex() const;

    int m_nRecStem = -1;
    int m_nRecLeft = 0;
    int m_nOffStem = -1;
    int m_nOffLeft = 0;
};
