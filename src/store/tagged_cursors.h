#pragma once
// The object cursors of the single-record kinds: tempo marks, arpeggios,
// chord diagrams, and the tagged cursors of the one-value symbols and line
// starts. After a paste each re-places its record where the view can.

#include "platform/device_context.h"
#include "store/obj_cursor.h"

class CTempoMarkCursor : public CObjCursor
{
public:
    using CObjCursor::CObjCursor;
    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;
    // Copies, then has the mark placed at its record's left edge.
    int CopyFrom(const CObjCursor& source, const std::uint8_t* data) override;

    // The beat and its tempo (store/note_values.h for the note value word).
    // The mark's tempo in quarter notes per minute (a tempo of 0 reads as
    // 120); -1 without a record.
    int GetQuarterTempo() const;
    // Stores the word as the beat (a code of 0 makes it a plain quarter) and
    // as tempo the beats per minute of the quarter tempo |q|; that tempo, -1
    // without a record.
    int SetQuarterTempo(int quarterTempo, int word);
    // The beat as a fraction of a whole note (a double whole is 2/1, code 0
    // and codes above 10 a quarter); false without a record.
    bool GetNoteRatio(int& numerator, int& denominator) const;
    // Inserts a mark at the page rectangle with the word (4 when not
    // positive) and the tempo (120 when not positive); the offset, or the
    // failure of InsertAt.
    int Insert(const LRect& pageRect, int word, int tempo);
    // An owned zeroed detached mark; true on success.
    using CObjCursor::CreateDetached;
    bool CreateDetached();

    // Draws the mark into the device rectangle: the beat note (head with its
    // stem, flag and dots, a quarter of the rectangle's height to the staff
    // space) standing on the rectangle's bottom at its left, then " = %d"
    // of the tempo in the score's text face. 0 without a record, with no
    // note value or no tempo, or when a font cannot be made (after drawing
    // what it could); the DC is put back as it was.
    int Draw(CDC& dc, const LRect& rect, COLORREF colour, int bkMode) const;
};

class CArpeggioCursor : public CObjCursor
{
public:
    using CObjCursor::CObjCursor;
    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;
    // Only with serialised data: copies, keeping its own box's left and top
    // and taking the source's width and height, with anchor dx 0.
    int CopyFrom(const CObjCursor& source, const std::uint8_t* data) override;

    // ---- Arpeggios (arpeggios.cpp) --------------------------------------------------
    // An arpeggio stands between its chord record and the chord's first
    // stem; the stems it covers carry bit 7 of byte 27. A two-stave one is
    // two records, one in each of two adjacent staves, with one id.

    void SetStyle(int style);
    // Whether the record's first and last stave differ: one half of an
    // arpeggio over two staves. False without a record.
    bool SpansTwoStaves() const;
    // The id that pairs the two halves (the word at byte 16); -1 without a
    // record.
    int GetGroupId() const;
    // The chord the arpeggio stands in front of; -1 when none.
    int GetChordOffset() const;
    // Binds `chord` to that chord; false when there is none.
    bool AttachChord(CObjCursor& chord) const;
    // Clears the mark of every stem after the arpeggio up to the next chord,
    // barline or stave end; how many it cleared, -1 when the stream ended
    // first. The position is kept.
    int ClearStemMarks() const;
    // Deletes the record and refreshes the stave's MIDI; true when deleted.
    bool Delete();
    bool DeleteWithMarks();
    // Deletes the arpeggio whose box holds the page point and, for a
    // two-stave one, its other half: 1 for a single-stave arpeggio, 2 when
    // both halves went, 1 when the other half was missing or could not be
    // deleted (the first is gone either way); -1 when none holds the point
    // or it cannot be deleted.
    int DeleteAt(int x, int y);
    // The same for the current arpeggio and the first record of its id in
    // the neighbouring stave.
    bool DeleteWithPartner();
    // The other half, bound in ScoreCursor 3 (left on the partner's stave),
    // whose flags hold every bit of a non-zero mask; false when none.
    bool FindPartnerArpeggio(CArpeggioCursor& partner, int flagsMask) const;
    // Fits the box to the marked stems before the chord; false only when the
    // stream ends before a stopping record.
    bool FitToChord();
    // Fits the arpeggio and its partner, gives both the style (-1 keeps it)
    // and aligns them; a two-stave arpeggio without its partner becomes a
    // single-stave one. The offset in the low 16 bits, the partner's in the
    // high (0 single, 0xFFFF missing); -1 when fitting failed. ScoreCursor 3
    // is put back.
    int LinkArpeggio(int style);
    // LinkArpeggio for the arpeggio under the page point; -1 when none.
    int LinkAt(int x, int y, int style);
    // Turns a two-stave arpeggio into two single-stave ones with ids of
    // their own; the partner's chord is laid out again. The fitting's result,
    // false without a partner.
    bool SplitArpeggio();
    // False for a single-stave arpeggio over one marked stem of one note.
    bool IsNeeded() const;
    // Gives both halves one page rectangle: the lefts and rights of the half
    // further left, the top of the higher and the bottom of the lower, the
    // height rounded up toward half the glyph's height.
    void AlignHalves(CArpeggioCursor& partner);
    // Moves the box and adds the old and new page boxes to `rect`.
    void MoveBy(int dx, int dy, LRect& rect);
    // The horizontal room of the arpeggio in stave x: range[0] to range[1].
    bool GetFreeRange(int range[2]) const;
    // Whether the box fits the room; otherwise the correction that would
    // move the candidate rectangle `a` into it.
    bool CheckFit(const LRect& a, int& correction) const;
    // Creates or updates the arpeggio of the selected chords of the bound
    // cursor's score part (the first system that holds any; a selected
    // system selects all of it, otherwise the selected records of selected
    // staves count) and links it with the style; hidden when asked. The
    // offsets as LinkArpeggio gives them (first stave low, second high); -1
    // when refused: nothing selected, a rest, chords not one above the
    // other, staves more than one apart, a single note, nothing new to do,
    // or no room for a record. The cursor is put back.
    int CreateForSelection(int style, bool hidden);
};

class CChordDiagramCursor : public CObjCursor
{
public:
    CChordDiagramCursor() = default;
    CChordDiagramCursor(IScoreHost* score, int cursor, int offset)
        : CObjCursor(score, cursor, offset)
    {
    }
    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;
    // Copies, then has the diagram placed at its record's stave-relative left.
    int CopyFrom(const CObjCursor& source, const std::uint8_t* data) override;

    // Bit 0 label, bit 1 diagram, bit 4 short tonality ("M"/"m").
    std::int16_t m_nDisplayFlags = 3;
    std::int16_t m_nScale = 90; // percent, 1..100
};

// The cursor of a kind named by its tag. Its size is the kind's own, so a
// record copied, serialised or inserted through it is always whole.
class CSimpleSymCursor : public CObjCursor
{
public:
    explicit CSimpleSymCursor(std::uint32_t tag) : m_nTag(tag) {}
    CSimpleSymCursor(std::uint32_t tag, IScoreHost* score, int cursor, int offset)
        : CObjCursor(score, cursor, offset), m_nTag(tag)
    {
    }
    std::uint32_t GetTag() const override;
    int GetSize() const override;
    // A new cursor of the same tag.
    std::unique_ptr<CObjCursor> CreateNew() const override;
    // Copies, then has the mark's box sized to its glyph.
    int CopyFrom(const CObjCursor& source, const std::uint8_t* data) override;

    // Inserts a record of the tag at the page rectangle with `value` in byte
    // 16; its offset, or the failure of InsertAt.
    int Insert(const LRect& pageRect, int value);
    // For the start of a two-part symbol ("dyna", "slur", "cres", "acct",
    // "ritt"), the offset of the end part with the same id; -1 when none.
    // The position is kept.
    int FindEndPart();

private:
    std::uint32_t m_nTag;
};

template <std::uint32_t Tag> class CTagCursor : public CSimpleSymCursor
{
public:
    CTagCursor() : CSimpleSymCursor(Tag) {}
    CTagCursor(IScoreHost* score, int cursor, int offset)
        : CSimpleSymCursor(Tag, score, cursor, offset)
    {
    }
};

using CClefCursor = CTagCursor<ObjTag("clef")>;
using CTempoTextCursor = CTagCursor<ObjTag("temp")>;
using CDynamicsCursor = CTagCursor<ObjTag("dyns")>;
using CTrillCursor = CTagCursor<ObjTag("tril")>;
using CHairpinCursor = CTagCursor<ObjTag("dyna")>;
using CHairpinEndCursor = CTagCursor<ObjTag("dyn-")>;
using CSlurEndCursor = CTagCursor<ObjTag("slu-")>;
using CCrescLineCursor = CTagCursor<ObjTag("cres")>;
using CCrescLineEndCursor = CTagCursor<ObjTag("cre^")>;
using CAccelLineCursor = CTagCursor<ObjTag("acct")>;
using CAccelLineEndCursor = CTagCursor<ObjTag("acc^")>;
using CRitLineCursor = CTagCursor<ObjTag("ritt")>;
using CRitLineEndCursor = CTagCursor<ObjTag("rit^")>;
using CPedalMarkCursor = CTagCursor<ObjTag("pedl")>;
using CFingeringCursor = CTagCursor<ObjTag("fing")>;
using CBowingCursor = CTagCursor<ObjTag("bowg")>;
using CBreathCursor = CTagCursor<ObjTag("brth")>;

class CSlurCursor : public CTagCursor<ObjTag("slur")>
{
public:
    using CTagCursor::CTagCursor;
    // Byte 19 becomes the value, with bit 7 set when the flag is 0.
    void SetShape(int value, int flag);
};

class CTupletCursor : public CTagCursor<ObjTag("tupl")>
{
public:
    using CTagCursor::CTagCursor;
    // Writes the ratio into the start and every later "tup~" of its group.
    void SetRatio(int a, int b);
};
