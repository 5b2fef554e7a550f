#pragma once
// CStemCursor: the object cursor of stems ("stem", 36 bytes): a stem's notes,
// its direction, and the glissando that links it to the next single note of
// its voice.
//
// A glissando is nothing but a link byte in the two stems (byte 28: 0x80 it
// starts here, 0xC0 it ends here). Partners are searched in ScoreCursor 3,
// the work cursor, which is saved and restored around every search.

#include "store/obj_cursor.h"

class CDC;
class CNoteHeads;
class CStaffMetrics;
struct StemRecord;

inline constexpr std::uint8_t kGlissandoStart = 0x80;
inline constexpr std::uint8_t kGlissandoEnd = 0xC0;

// Where a glissando partner was found.
inline constexpr int kPartnerSameStave = 256;
inline constexpr int kPartnerNextSystem = 128;
inline constexpr int kPartnerNextPage = 64;

class CStemCursor : public CObjCursor
{
public:
    CStemCursor() = default;
    // Binds; on a record that is no stem, moves to the last stem before it.
    CStemCursor(IScoreHost* score, int cursor, int offset);

    std::uint32_t GetTag() const override;
    int GetSize() const override;
    std::unique_ptr<CObjCursor> CreateNew() const override;

    // The current record as a 36-byte "stem"; null otherwise.
    std::uint8_t* GetStem() const;

    // Mode 0 starts at the stem and returns its first note, 0x7FFF the note
    // after the one returned last; null when the note count is used up.
    std::uint8_t* NextNote(int mode);
    // The next note, starting by itself when no walk is under way.
    std::uint8_t* NextNote();
    // visit(note record) for each note NextNote's walk gives, in stream
    // order, with the stave looked up once and this cursor's walk left as
    // it is (every stem laid out walks its notes two or three times).
    template <class Visit> void VisitNotes(Visit&& visit) const;
    // Hides, shows or toggles the stem and its notes; the stem's hidden bit
    // before, -1 without a stream stem.
    int SetHiddenWithNotes(int mode);
    // Turns a stem that has a direction: both direction bits, the beam side
    // when the flag's low byte is set, and the head side of its notes. 1, or
    // 0 without a stem in a stave or without a direction.
    int FlipStem(int flag);

    // ---- Layout and hit tests ------------------------------------------------------------
    // Lays out the current stem at the stave x: for a rest its box from the
    // rest glyph; for notes the union of its heads' rectangles (note_heads.h)
    // with the stem's length and the room for its flag, and its anchor dx
    // (x less the box's left). Mode 5 (recognition) resets only the box's
    // left and right and leaves the stem's length alone. `flagPosition` is
    // the staff position the flag room is measured against. `chord` is the
    // offset of the stem's chord, -1 to take the last chord before the stem.
    // The stem's offset; -1 without a stream stem or without its chord.
    int LayoutStem(int x, int mode, int chord, int flagPosition);
    // The same against the heads of the stem's stave, for a grace chord or
    // not; what LayoutStem and the chord's stem placement share.
    int LayoutStemIn(const CNoteHeads& heads, bool grace, int x, int mode, int flagPosition);

    // The note head under the page point: the chord under it (a chord's box,
    // or a tie, slur or beam that leads to its chord), then its heads in
    // stream order. On a hit the note becomes the current note of ScoreCursor
    // 0 when that cursor has the same stave selected. The note's offset, -1
    // when none. This cursor's position is left as it was.
    int HitTestNoteAt(int x, int y);
    // The staff position byte of the head under the page point, looking only
    // at a chord whose own box holds it; -1 when none. Changes no state.
    int NoteStaffPositionAt(int x, int y) const;

    // ---- Glissando -------------------------------------------------------------------
    // 1 for a start link, 2 for an end link, else 0.
    int GetLinkState() const;
    // Move the cursor onto the partner stem (its ScoreCursor then has the
    // partner's stave selected): 256 same stave, 128 neighbouring system of
    // the page, 64 neighbouring page, 0 none.
    int FindNextGlissandoPartner();
    int FindPrevGlissandoPartner();
    // Links this stem to its next partner; the partner search's result, 0
    // when no link was made.
    int AddGlissando();
    // Removes this stem's link and its partner's; the partner search's
    // result (the stem's own link is cleared anyway).
    int RemoveGlissando(bool refresh);
    // Clears a link whose partner does not link back; true when it changed
    // something.
    bool RepairGlissando();
    // The partner search in the link's direction; 0 without a link.
    int HasLinkedPartner();
    // The line's end at this stem, stave coordinates; (-1, -1) without a stem.
    SPoint GetGlissandoAnchor() const;
    // The same on the row's device: zoomed and moved by the zoomed origin.
    SPoint GetGlissandoAnchorView(const CStaffMetrics& metrics) const;
    // Draws the line of a linked stem: solid, one zoomed unit wide, in the
    // DC's text colour, moved by (dx, dy); the DC's pen is put back.
    void DrawGlissando(CDC& dc, const CStaffMetrics& metrics, int dx, int dy);
    // The rectangle the line spans, stave coordinates; 0 and (-1, -1, -1, -1)
    // when there is no line to draw.
    int GetGlissandoRect(LRect& rect);

private:
    friend class CWorkCursorGuard;
    struct HeadHit {
        int m_nChord = -1;
        int m_nStem = -1;
        int m_nNote = -1;
        int m_nPosition = -1;
    };
    // The head under a page point; with `followSpans`, ties, slurs and beams
    // lead to their chord.
    HeadHit headAt(int x, int y, bool followSpans) const;
    // The layout of a rest: `stem` is this cursor's stem record.
    int restLayout(const CNoteHeads& heads, StemRecord& stem, int x);
    // The partner search of a link byte, run in the work cursor; the partner
    // cursor is left on the partner.
    int findPartner(bool forward, CStemCursor& partner);
    void setLink(std::uint8_t link);
    // The x of the end of the staff lines of the stave of ScoreCursor
    // `cursor`: right for a start link, left for an end link (page x).
    int staffLineEnd(bool right) const;
    // The next note after `offset` in the stave block, -1 at the stem's end.
    static int nextNoteAfter(std::uint8_t* stave, int offset);
    // The stem record at this cursor's place in `stave`, as GetStem finds
    // it with the stave looked up already; null when no stem is there.
    std::uint8_t* stemIn(std::uint8_t* stave) const;
    // The note count of a stem record.
    static int noteCountOf(const std::uint8_t* stem);
    // VisitNotes over the stave looked up already.
    template <class Visit> void visitNotesIn(std::uint8_t* stave, Visit&& visit) const;

    int m_nNoteOffset = -1;
    int m_nNotesLeft = 0;
};

template <class Visit> void CStemCursor::VisitNotes(Visit&& visit) const
{
    if (!IsDetached())
        visitNotesIn(GetStave(), visit);
}

template <class Visit> void CStemCursor::visitNotesIn(std::uint8_t* stave, Visit&& visit) const
{
    const std::uint8_t* stem = stemIn(stave);
    int at = m_nPos;
    for (int left = stem != nullptr ? noteCountOf(stem) : 0; left > 0; --left) {
        at = nextNoteAfter(stave, at);
        if (at < 0)
            return;
        visit(RecordInStave(stave, at));
    }
}
