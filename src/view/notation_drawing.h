#pragma once
// CNotationDrawing: the chords, beams, ties and slurs of a staff row, as the
// staff dispatcher reaches them through its seams. Everything is drawn in
// the row's scaled coordinates; glyphs go through the glyph painter and
// fills through the staff metrics, both of which add the row's origin.
//
// A chord is drawn stem by stem: a rest (with its dots, or a multi-measure
// rest with its count), or the heads with their ledger lines, accidentals
// and dots, the stem line, the flag, the articulations and the glissando. A
// head written in the staff above or below is drawn against that staff when
// the system has one, and in its own staff otherwise.
//
// Every renderer owns one and draws these kinds with it (score_renderer.h);
// it also answers the renderer's one placement: a signature re-placed when a
// system's signatures are aligned.

#include "view/renderer_seams.h"
#include "vovdoc/played_note_queue.h"

#include <optional>

class CScore;
class CScoreRenderer;
class CStaffMetrics;

class CNotationDrawing : public IRendererSeams
{
public:
    // The renderer gives the colours, the filter and the articulations; it
    // may be under construction (only its reference is kept).
    CNotationDrawing(CScore& score, CScoreRenderer& renderer);

    // ---- Chords -------------------------------------------------------------------
    // Every stem of the chord that the filter admits, when the chord's box
    // meets the clip.
    void DrawChord(int cursor, CDC& dc, int offset, const CStaffMetrics& m) override;
    // One stem with its heads or its rest, every position moved by (dx, dy).
    // 1, 0 when the offset holds no stem.
    int DrawStem(int cursor, CDC& dc, int stem, const CStaffMetrics& m, int dx, int dy);

    // ---- Beams ----------------------------------------------------------------------
    // The stems of the group whose "beam" is at the offset as bars reaching
    // the beam line, then its levels (byte 20 of each stem: levels joined to
    // the left in the high nibble, to the right in the low), partial levels
    // half a head wide, a beam from the previous system (byte 31 0xF0)
    // reaching further left and one into the next (0x0F) further right.
    void DrawBeam(int cursor, CDC& dc, int offset, const CStaffMetrics& m) override;
    // 1; 0 when the group has no line or no chord.
    int DrawBeamGroup(int cursor, CDC& dc, int offset, const CStaffMetrics& m);
    // The bar of one beamed stem at x (scaled, row-relative) between its
    // notes' end and the beam line; `extra` shortens it at the beam.
    void DrawBeamedStem(CDC& dc, int x, const LRect& beamLine, const std::uint8_t* stem,
                        const CStaffMetrics& m, COLORREF colour, bool grace, int extra);
    // One level from x1 to x2 along the beam line, `level` steps away from
    // it (down or up), moved sideways by dx: its one-pixel lines filled as
    // the runs of rows they take, in the text colour (the group's colour,
    // which DrawBeamGroup sets).
    void DrawBeamLevel(CDC& dc, int level, int x1, int x2, const LRect& beamLine, bool downward,
                       const CStaffMetrics& m, bool grace, int dx);

    // ---- Ties and slurs -------------------------------------------------------------
    // A "tieb", "tie-" or "slur": the curve of its four points, a slur
    // thicker than a tie, filled unless shapes are being edited, when its
    // control legs and handles are drawn instead (a tie's ends stay on its
    // notes, so only a slur shows handles there).
    void DrawSlurOrTie(int cursor, CDC& dc, int offset, const CStaffMetrics& m) override;

    // ---- Chord symbols -------------------------------------------------------------
    // The "guch" at the offset in its device rectangle: label and diagram by
    // the view's chord flags and scale, in the record's colour, the label in
    // the view's chord-symbol text style.
    void DrawChordDiagram(CDC& dc, int cursor, int offset, const LRect& rect, COLORREF colour,
                          std::uint8_t flags, std::uint8_t value) override;

    // ---- Signatures -----------------------------------------------------------------
    // A "kysg" or "tmsg" at `offset` of the cursor's stave placed again with
    // its box at `left` (stave units) by the editor's symbol placement, so
    // that aligning a system's signatures moves them. The offset, or -1 for
    // a record of another kind or none.
    int PlaceSignature(int cursor, int offset, int left) override;

    // ---- Playback -------------------------------------------------------------------
    // The verse line playback highlights under the chord at `offset` of the
    // row (the score's played notes), -1 when none.
    int FindPlayedChord(int cursor, int offset) override;

private:
    // DrawStem for a stem of the chord at `chord`.
    int drawStemOf(int cursor, CDC& dc, int chord, int stem, const CStaffMetrics& m, int dx,
                   int dy);
    // The played-notes key of a record of the cursor's row.
    PlayedNote playedKey(int cursor, int chord, int stem) const;
    // Whether playback shows the stem as sounding: the score's played notes
    // hold it at this row.
    bool isPlayed(int cursor, int stem) const;
    // The metrics of the staff `step` away (1 below, -1 above) in the
    // cursor's system, selected in a spare cursor for the moment; none when
    // the system has no such staff.
    std::optional<CStaffMetrics> neighbourMetrics(int cursor, int step, const CStaffMetrics& m);

    CScore& m_Score;
    CScoreRenderer& m_Renderer;
};
