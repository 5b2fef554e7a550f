#pragma once
// CScoreRenderer: the drawing of one staff row of a score object: the
// dispatcher that hands every record to the routine of its kind, the filter
// of hidden records, the colour rules, the lyrics, the signs and markings and
// the barlines. Everything goes through CDC, so the same code draws on the
// screen, a printer, a PDF file and an image in tests.
//
// The renderer keeps no state between rows; what it reads of the view (the
// "VOVView" options), of the editor (its mode word) and of the score (the
// dim flag of a reference staff, the lyric being edited) is set on it by its
// owner before drawing.

#include "platform/device_context.h"
#include "store/score_tree.h"
#include "view/view_options.h"

#include <cstdint>
#include <memory>

class CNotationDrawing;
class CScore;
class CStaffMetrics;
class IRendererSeams;
struct VovObject;

// The editor's mode word bits read by the drawing.
inline constexpr std::uint32_t kEditShowHidden = 0x10000;

// The fixed colours of the drawing.
inline constexpr COLORREF kMarkedColour = RGB(255, 0, 255);
inline constexpr COLORREF kInactiveStaffColour = RGB(192, 192, 192);
inline constexpr COLORREF kEditShapeColour = RGB(181, 106, 70);
inline constexpr COLORREF kPlayedSyllableColour = RGB(255, 0, 255);
inline constexpr COLORREF kEditedSyllableBack = RGB(208, 208, 208);
inline constexpr COLORREF kEditedSelectionBack = RGB(47, 47, 47);

// The syllable being typed: its chord, row and verse line, the selection
// within it (characters [m_nSelStart, m_nSelEnd) of the syllable), and the
// box it was last drawn in, document units, written by the drawing.
struct LyricEditState {
    int m_nChord = -1;
    ScorePos m_Position = 0;
    int m_nLine = -1;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    LRect m_rcSyllable{};
    bool IsActive() const { return m_nChord >= 0 && m_nLine >= 0; }
};

// The glyph of the accidental that a mordent, inverted mordent or turn byte
// carries: the first of its bits 0x02, 0x04, 0x08 gives 95, 97 or 99; 0 when
// none is set.
int ArticulationAccidental(int byte);

class CScoreRenderer
{
public:
    explicit CScoreRenderer(CScore& score);
    ~CScoreRenderer();
    CScoreRenderer(const CScoreRenderer&) = delete;
    CScoreRenderer& operator=(const CScoreRenderer&) = delete;

    // ---- What the drawing reads -------------------------------------------------
    ViewDrawOptions m_Options;
    std::uint32_t m_dwEditMode = 0;
    // Set while the caller draws a staff as a dimmed reference.
    bool m_bDim = false;
    LyricEditState m_LyricEdit;
    // View > Rehearsal Marks > Letters: rehearsal marks show letters.
    bool m_bRehearsalLetters = false;
    // The routines of chords, beams, ties and slurs, of chord diagrams and of
    // the placement of signatures; null takes the renderer's own notation
    // drawing (tests set routines that record their calls).
    IRendererSeams* m_pSeams = nullptr;

    // ---- The row ------------------------------------------------------------------
    // Draws the row the cursor selects: 1, or 0 when a lyric font cannot be
    // selected (what was drawn before stays).
    int DrawStaffObjects(int cursor, CDC* dc, CStaffMetrics* m);

    // ---- Filter and colours -------------------------------------------------------
    // Whether a record with this flags byte is drawn on the DC: a hidden one
    // never on a printing DC, and on the screen only when marked or while
    // the editor shows hidden symbols.
    bool ShouldDrawObject(const CDC& dc, int flags) const;
    COLORREF GetObjectColor(int cursor, int offset, const CStaffMetrics* m);
    // The same rules for a 'stem' record, by the stem's voice.
    COLORREF GetChordColor(int cursor, int offset, const CStaffMetrics* m);
    // The colour of a voice under the colour mode: by voice (voice mod 4), by
    // part (the instrument template of the voice in the row's staff entry,
    // or `entryVoice` when it is not -1), else `fallback`. Voice -1 and other
    // negative voices take the colour of records without a voice; a template
    // past the score's table gives `fallback`.
    COLORREF GetVoiceColor(int cursor, int voice, COLORREF fallback, int entryVoice);

    // ---- Signs and markings -------------------------------------------------------
    int DrawClef(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawKeySignature(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawRepeatSign(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawTempoWord(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawDynamics(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawTrill(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawHairpin(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // Chord diagrams draw through the chord-diagram drawing of the score
    // dialogs (a seam), into the box scaled and moved by the zoomed origin
    // less a space.
    int DrawChordDiagram(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // 0 when the record is visible but the group gives nothing to draw.
    int DrawPedalLine(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    int DrawArpeggio(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // The metronome mark, drawn by its cursor into its scaled box.
    int DrawMetronomeMark(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // The marks of one stem; columnX is the x of the chord's head column,
    // (dx, dy) the row's offset on the device.
    void DrawArticulations(CDC* dc, const VovObject* stem, int columnX, CStaffMetrics* m, int dx,
                           int dy);

    // ---- Time signatures, tuplets, marks, line symbols, voicing lines ------------
    // Digits with their tops on the top and middle lines; numerator 0 is the
    // common-time symbol over 4 and cut time otherwise.
    int DrawTimeSignature(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // The number over or under its notes in the document's bracket style.
    int DrawTuplet(int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // A bowing, breath, pedal or rehearsal mark: 0 when the mark table has
    // no row for it.
    int DrawMark(std::uint32_t tag, int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // An ottava, ritenuto, accelerando, decel. or crescendo word with its
    // dashed extension: 0 when the group lacks a part or the table a row.
    int DrawLineSymbol(std::uint32_t tag, int cursor, CDC* dc, int offset, CStaffMetrics* m);
    // The lines from a note written in a neighbouring staff to the previous
    // and next chord of its voice: 1 when any was drawn.
    int DrawCrossStaffVoicing(int cursor, CDC* dc, int offset, CStaffMetrics* m);

    // ---- Texts ----------------------------------------------------------------------
    // The first line of a text object in its style's font; 0 when the font
    // cannot be made. The text being edited, when `deferred` is given, is
    // only noted there, to be drawn after the lyrics (call again without).
    int DrawText(int cursor, CDC* dc, int offset, CStaffMetrics* m, int* deferred);

    // ---- Aligning a system's signatures ---------------------------------------------
    // Given a 'kysg' (or 'tmsg') record of cursor 0's row, re-places in every
    // staff of the system the first record of the same kind whose word at
    // byte 16 is the same, at the record's box left, through the placement
    // seam; cursor 3 walks the staves. The offset, or -1 for a negative
    // offset or one that holds no such record.
    int AlignKeySignatures(int offset);
    int AlignTimeSignatures(int offset);

    // ---- Barlines -------------------------------------------------------------------
    int DrawBarline(int cursor, CDC* dc, int offset, CStaffMetrics* m);

private:
    // The routines set in m_pSeams, else the renderer's own notation drawing.
    IRendererSeams& notationSeams();
    // The record at the offset of the cursor's row; null outside it.
    const std::uint8_t* recordAt(int cursor, int offset) const;
    // As recordAt, with the offset of the record the cursor's iteration
    // steps to from that one in `next` (-1 after the last), read from the
    // row's stream without moving the cursor.
    const std::uint8_t* walkRecord(int cursor, int offset, int& next) const;
    // Leaves the cursor's iteration as its own stepping over the row leaves
    // it once the record at `offset` was the last one visited.
    void settleIteration(int cursor, int offset);
    // The common opening of a routine: the record, its device rectangle
    // (and anchor), its colour; null when it is missing or not visible, the
    // frame of "Draw rectangles" drawn otherwise.
    const std::uint8_t* openRecord(int cursor, CDC& dc, int offset, const CStaffMetrics& m,
                                   LRect& rect, COLORREF& colour);
    // Steps 3 to 9 of the colour rules after step 2 gave `colour`.
    COLORREF finishColour(int cursor, const std::uint8_t* record, const CStaffMetrics* m,
                          COLORREF colour, int hiddenVoice, bool voiced);
    void dispatch(int cursor, CDC& dc, int offset, CStaffMetrics& m, int& deferredText);
    // Whether the 'text' at the offset of the cursor's row is being edited.
    bool isEditedText(int cursor, int offset) const;
    int drawLyrics(int cursor, CDC& dc, CStaffMetrics& m);
    int alignSignatures(int offset, std::uint32_t tag);
    void drawTextItem(CDC& dc, const CStaffMetrics& m, int glyph, int x, int y, COLORREF colour);

    CScore& m_Score;
    // The chords, beams, ties and slurs of the score, drawn from the score
    // alone: a page printed or saved as PDF has them whether or not a view
    // shows the score.
    std::unique_ptr<CNotationDrawing> m_pNotation;
};
