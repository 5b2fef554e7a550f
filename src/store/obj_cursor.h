#pragma once
// CObjCursor: reads and changes one record of the object stream of the stave
// that a ScoreCursor of a score has selected, or one record held outside the
// stream (a detached record: built before insertion, copied to or pasted
// from the clipboard). Subclasses fix the tag and size of one kind and add
// the handling of its variable part.
//
// A cursor is either unbound (no score, cursor number -1) or bound to a
// number 0..3. The current record is the detached record when there is one,
// otherwise the record at the cursor's offset in the selected stave. The
// cursor holds an offset, not an address: it finds the stave through the
// ScoreCursor at every access, so it survives the stave block growing, but
// not records inserted or removed before it by anyone else.
//
// Ownership of a detached record moves and is never shared: a copy of a
// cursor that owns its record borrows it, and a moved-from cursor has none.
//
// Serialised forms (the clipboard's, machine byte order):
//   every kind not named below   the record itself (GetSize bytes)
//   "vrte" (CChordCursor)        the 24-byte record, the lyric, a zero byte
//   "text" (CTextCursor)         the 20-byte record, the 16-bit style index
//                                of its string, the string, a zero byte

#include "store/lrect.h"
#include "store/score_tree.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class IScoreHost;

// A tag as one 32-bit value, first letter in the low byte.
constexpr std::uint32_t ObjTag(const char (&tag)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
}
// The tag of a record in the same form; 0 for null.
std::uint32_t TagOfRecord(const void* record);
// Whether a tag value ends in '~' or '^': such records have no box.
constexpr bool IsPartTagValue(std::uint32_t tag)
{
    const unsigned last = tag >> 24;
    return last == '~' || last == '^';
}

// What MoveToCursor leaves behind: the score, the number the cursor left and
// that ScoreCursor's position, with a restore flag that starts cleared.
struct CObjCursorSave {
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = -1;
    bool m_bRestore = false;
    CursorMark m_Mark{};

    // Puts the saved ScoreCursor back where it was.
    void Restore() const;
};

class CObjCursor
{
public:
    CObjCursor();
    // Binds only for a score and a number in 0..3; otherwise stays unbound.
    CObjCursor(IScoreHost* score, int cursor, int offset);
    // Copies the binding and position; an owned detached record is borrowed.
    CObjCursor(const CObjCursor& other);
    // Takes over the detached record and its ownership.
    CObjCursor(CObjCursor&& other) noexcept;
    CObjCursor& operator=(const CObjCursor& other);
    CObjCursor& operator=(CObjCursor&& other) noexcept;
    virtual ~CObjCursor();

    // As copy assignment.
    void Assign(const CObjCursor& other);

    // ---- Kind -------------------------------------------------------------------
    // The tag of the kind (first letter in the low byte); 0 for any kind.
    virtual std::uint32_t GetTag() const;
    // The record size of the kind; 0 for any kind.
    virtual int GetSize() const;
    // A new unbound cursor of the same class.
    virtual std::unique_ptr<CObjCursor> CreateNew() const;
    // Fills the current record from the source's current record and, for
    // kinds with a variable part, from `data`, which holds one whole
    // serialised record (see GetSerializedSize). Returns the number of bytes
    // the record occupies in serialised form.
    virtual int CopyFrom(const CObjCursor& source, const std::uint8_t* data);
    // Writes the current record in serialised form into `buffer` (which holds
    // at least the returned length) and returns the length; with a null
    // buffer only returns it. Without a record nothing is written.
    virtual int Serialize(std::uint8_t* buffer) const;
    // The length of the serialised record that starts at `data`, which may
    // hold `available` bytes; -1 when the record does not end within them.
    // With null data, the fixed part.
    virtual int GetSerializedSize(const std::uint8_t* data, std::size_t available) const;

    // ---- Binding and coordinates -----------------------------------------------
    IScoreHost* GetScore() const { return m_pScore; }
    int GetCursor() const { return m_nCursor; }
    int GetPos() const { return m_nPos; }
    void SetPos(int offset) { m_nPos = offset; }
    bool IsBound() const { return m_pScore != nullptr && m_nCursor >= 0; }
    bool IsDetached() const { return m_pDetached != nullptr; }

    // Releases a detached record, then binds as the constructor does; an
    // invalid score or number keeps the old binding. Returns the position.
    int Attach(IScoreHost* score, int cursor, int offset);
    // Rebinds to ScoreCursor `number` after selecting in it the stave of the
    // current one. With `save`, first records there the score, the old number
    // and that ScoreCursor's position. False when `number` is the current one
    // or the selection fails (the binding is unchanged).
    bool MoveToCursor(int number, CObjCursorSave* save);
    // The stave block the bound ScoreCursor has selected; null otherwise.
    std::uint8_t* GetStave() const;
    // The version of the bound score (made current); null when unbound.
    ScoreContext* GetContext() const;
    // A page point made stave-relative; unchanged without a stave.
    SPoint PageToStave(int x, int y) const;
    // Move a rectangle into or out of stave coordinates; the stave's height,
    // 0 (rectangle untouched) without a stave.
    int PageToStaveRect(LRect& rect) const;
    int StaveToPage(LRect& rect) const;

    // ---- The current record ----------------------------------------------------
    std::uint8_t* GetObject() const;
    // The current record when both its tag and its size byte match.
    std::uint8_t* GetObjectOf(std::uint32_t tag, int size) const;
    // Whether the current record's tag is that of row `type` of the kinds.
    bool IsType(int type) const;
    // Box and anchor dx of a record that has a box; 0 and the rectangle
    // untouched for "~" and "^" parts and without a record.
    int GetBounds(LRect& rect) const;
    int SetBounds(const LRect& rect, int dx);
    int GetPageBounds(LRect& rect) const;
    int SetPageBounds(const LRect& rect, int dx);
    // On the hidden bit: 0 clears, 1 sets, 2 toggles, other values only read.
    // The bit as it was; -1 without a record.
    int SetHidden(int mode);
    // Zeroes `size` bytes of the current record and stamps size and tag.
    int ClearObject(std::uint32_t tag, int size);

    // ---- Walking the stream ----------------------------------------------------
    // From -1 to 0; at or beyond the last object to -1; else by the size
    // byte, -1 when the size byte found there is 0 (the position holds it).
    int Next();
    // Steps until a record of the tag (0: any) is reached; its offset or -1.
    int FindNext(std::uint32_t tag);
    // The first record after offset 0 of the tag (0: any) that has a box
    // holding the stave point, edges included; -1 when none.
    int FindAt(int x, int y, std::uint32_t tag);
    // As FindAt, with each box widened by dx and dy and its right and bottom
    // edges excluded.
    int FindNear(int x, int y, std::uint32_t tag, int dx, int dy);
    // FindNear for a page point, made stave-relative first.
    int FindNearPoint(int pageX, int pageY, std::uint32_t tag, int dx, int dy);
    // The "guch" chord diagram whose box holds the page point (FindAt, edges
    // included); its offset, -1 when none.
    int FindChordDiagramAt(int pageX, int pageY);
    // From the current position, the last record of the tag before `offset`.
    int FindLastBefore(int offset, std::uint32_t tag);
    // Removes the record of the tag under a page point; 1 when one was found.
    int DeleteAt(int x, int y, std::uint32_t tag);

    // ---- Changing the stream ---------------------------------------------------
    // Opens a record of the tag and size for the rectangle's left edge (page
    // coordinates); an empty rectangle is widened by a quarter of the stave
    // height, which becomes the anchor dx. The new offset, -1 on failure.
    int InsertAt(const LRect& pageRect, std::uint32_t tag, int size);
    // The same, immediately before the current record; `type` is its row.
    int InsertAtCurrent(const LRect& pageRect, std::uint32_t tag, int size, int type);
    // Removes n bytes (-1: the record's size) at the current stream record;
    // the position becomes -1. 1 on success, 0 when refused.
    int RemoveObject(int n);
    // Releases a detached record, else removes the current stream record.
    int Discard();
    // A new owned record of the tag and size; unbinds the cursor.
    int CreateDetached(std::uint32_t tag, int size);
    // Works on the caller's record, which the cursor never frees.
    int SetDetached(std::uint8_t* record);
    // Inserts the serialised record at `data` (of `available` bytes) at its
    // box in this cursor's stave; the new offset goes to `offset` (-1 on
    // failure). Returns the serialised length, -1 when the data's tag is not
    // this cursor's or the record does not fit in `available`.
    int PasteSerialized(const std::uint8_t* data, std::size_t available, int* offset);

    // ---- The ScoreCursor's iteration slot of the stave -------------------------
    void ResetIteration();
    int GetIterOffset() const;
    void SetIterOffset(int offset);
    int GetIterChordOffset() const;

    // ---- Stem groups -------------------------------------------------------------
    // The last "vrte" or "grcn" before the current position; -1 when none.
    int FindPrevChord() const;
    // Whether the current stem has one note and belongs to a "vrte".
    bool IsSingleNoteChord() const;

    // ---- Note insertion ------------------------------------------------------------
    // Whether a note inserted at the page point would join a chord of the
    // cursor's stave: the point lies in its system, in a measure without a
    // measure rest or repeat sign, within the chord's head columns
    // horizontally (between twice the stave's height above and three times
    // below), and the chord has 1 to 3 stems, fewer than the score part's
    // voice limit when that is in force. The chord right of the point is
    // tried first, then the one before it when that reaches the point. True
    // with the position on the chord. The chord extent and the measure checks
    // are those of note insertion, which works in ScoreCursor 0; they belong
    // to the editing operations, whose library (orvanta_editops) defines this
    // function (editops/joinable_chord.cpp).
    bool FindJoinableChordAt(int x, int y);
    // From the current position, the first record of the tag or of its "~"
    // continuation before the next "stem". Unless `onlyTag`, a continuation is
    // traced back to its start (same id, earlier); with `strict`, -1 when
    // that start is missing. The position is unchanged.
    int FindTagOrPart(std::uint32_t tag, bool onlyTag, bool strict) const;

protected:
    // The record at `offset` of the selected stave when it lies whole within
    // the stream; null otherwise.
    std::uint8_t* StreamRecordAt(int offset) const;
    // The same in a stave block a walk has looked up once (GetStave).
    static std::uint8_t* RecordInStave(std::uint8_t* stave, int offset);
    // The bound ScoreCursor when it has a stave selected.
    ScoreCursor* StaveCursor() const;

    int m_nSavedPos = -1;
    IScoreHost* m_pScore = nullptr;
    int m_nCursor = -1;
    int m_nPos = -1;
    std::uint8_t* m_pDetached = nullptr;
    int m_nOwnFlags = 0;

private:
    void release();
    void copyMembers(const CObjCursor& other);
    bool fitsStream(int size) const;
    int findByBox(int x, int y, std::uint32_t tag, int dx, int dy, bool edgesIncluded);
};

// Sets the box's right to left + width and its bottom to top + height; 0 for
// a null record, else 1.
int SetObjectBoxSize(void* record, int width, int height);
