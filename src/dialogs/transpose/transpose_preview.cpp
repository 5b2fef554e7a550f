#include "dialogs/transpose/transpose_preview.h"

#include "platform/music_font_map.h"
#include "store/key_signature.h"
#include "transposition/transpose_pitch.h"

#include <array>
#include <string>

namespace
{

constexpr int kStaffLines = 5;
// The lines run from 2 pixels inside the left edge to 2 inside the right.
constexpr int kLineInset = 2;
// The top line lies 20 pixels above the control's middle.
constexpr int kTopLineAboveMiddle = 20;
// The clef stands 2 pixels right of the lines' left end.
constexpr int kClefInset = 2;
// The top line's staff position; each position is half a line spacing.
constexpr int kTopLinePosition = 136;
constexpr int kPixelsPerPosition = kPreviewLineSpacing / 2;
// Sharps stand 12 pixels apart, flats 10.
constexpr int kSharpAdvance = 12;
constexpr int kFlatAdvance = 10;

// The legacy music-font characters of the preview, drawn through the
// SMuFL map.
constexpr char kTrebleClef = 'o';
constexpr char kBassClef = 'p';
constexpr char kCClef = 'q';
constexpr char kSharp = 'r';
constexpr char kFlat = 't';
constexpr char kOctaveMark = '.';

// Per clef position 1..9: the character, the line its glyph's origin sits
// on (lines counted from the top, 0..4: SMuFL puts a G clef's origin on
// the G line, an F clef's on the F line, a C clef's on the C line), the
// first accidental's distance from the lines' left end in pixels, and the
// octave mark: 0 none, 1 above, -1 below.
struct ClefFace {
    char character;
    int line;
    int firstAccidental;
    int octave;
};
constexpr std::array<ClefFace, 9> kClefFaces = {{
    {kTrebleClef, 3, 32, 0},
    {kBassClef, 1, 38, 0},
    {kCClef, 3, 36, 0},
    {kCClef, 2, 36, 0},
    {kCClef, 1, 36, 0},
    {kTrebleClef, 3, 32, 1},
    {kTrebleClef, 3, 32, -1},
    {kBassClef, 1, 38, 1},
    {kBassClef, 1, 38, -1},
}};

// Bravura's metadata.json, in thousandths of a staff space: how far the G
// and F clefs' ink reaches above and below their origins, the octave
// mark's width and height (its ink sits on its baseline), and the G and F
// clefs' widths.
constexpr int kGClefAbove = 4392;
constexpr int kGClefBelow = 2632;
constexpr int kFClefAbove = 1048;
constexpr int kFClefBelow = 2540;
constexpr int kGClefWidth = 2684;
constexpr int kFClefWidth = 2736;
constexpr int kOctaveMarkWidth = 820;
constexpr int kOctaveMarkHeight = 988;
// The gap between a clef's ink and its octave mark: 2 pixels.
constexpr int kOctaveGap = 2;

constexpr int pixels(int thousandths)
{
    return (thousandths * kPreviewLineSpacing + 500) / 1000;
}

const ClefFace& faceOf(int clefPosition)
{
    const int index = clefPosition < 1 || clefPosition > 9 ? 0 : clefPosition - 1;
    return kClefFaces[static_cast<std::size_t>(index)];
}

void drawCharacter(CDC& dc, int x, int y, char character, COLORREF colour)
{
    dc.SetTextColor(colour);
    dc.TextOut(x, y, std::string(1, character));
}

void drawClef(CDC& dc, int left, int topLine, int clefPosition, COLORREF colour)
{
    const ClefFace& face = faceOf(clefPosition);
    const int x = left + kClefInset;
    const int baseline = PreviewClefBaseline(clefPosition, topLine);
    drawCharacter(dc, x, baseline, face.character, colour);
    if (face.octave == 0)
        return;
    const bool treble = face.character == kTrebleClef;
    const int width = pixels(treble ? kGClefWidth : kFClefWidth);
    const int markX = x + (width - pixels(kOctaveMarkWidth)) / 2;
    const int markY = face.octave > 0
                          ? baseline - pixels(treble ? kGClefAbove : kFClefAbove) - kOctaveGap
                          : baseline + pixels(treble ? kGClefBelow : kFClefBelow) + kOctaveGap +
                                pixels(kOctaveMarkHeight);
    drawCharacter(dc, markX, markY, kOctaveMark, colour);
}

void drawKey(CDC& dc, int left, int topLine, int clefPosition, int key, COLORREF colour)
{
    const int first = PreviewFirstAccidentalX(clefPosition, left);
    for (int n = 1; n <= key && n <= kMostKeyAccidentals; ++n)
        drawCharacter(dc, first + (n - 1) * kSharpAdvance,
                      PreviewAccidentalBaseline(clefPosition, n, topLine), kSharp, colour);
    for (int n = -1; n >= key && n >= -kMostKeyAccidentals; --n)
        drawCharacter(dc, first + (-n - 1) * kFlatAdvance,
                      PreviewAccidentalBaseline(clefPosition, n, topLine), kFlat, colour);
}

} // namespace

int PreviewTopLine(const LRect& rc)
{
    return (rc.top + rc.bottom) / 2 - kTopLineAboveMiddle;
}

int PreviewClefBaseline(int clefPosition, int topLine)
{
    return topLine + faceOf(clefPosition).line * kPreviewLineSpacing;
}

int PreviewFirstAccidentalX(int clefPosition, int linesLeft)
{
    return linesLeft + faceOf(clefPosition).firstAccidental;
}

int PreviewAccidentalBaseline(int clefPosition, int n, int topLine)
{
    return topLine +
           kPixelsPerPosition * (kTopLinePosition - KeySigAccidentalPosition(clefPosition, n));
}

void DrawTransposePreview(CDC& dc, const LRect& rc, int type, int clefPosition, int key,
                          const TransposePreviewColours& colours)
{
    if (type == kTransposePitch) {
        dc.FillSolidRect(rc, colours.m_crFace);
        return;
    }
    dc.FillSolidRect(rc, colours.m_crWindow);
    const int left = rc.left + kLineInset;
    const int right = rc.right - kLineInset;
    const int topLine = PreviewTopLine(rc);
    CPen pen{PS_SOLID, 0, colours.m_crGrey};
    const CSelectObject<CPen> penSel(dc, &pen);
    for (int line = 0; line < kStaffLines; ++line) {
        dc.MoveTo(left, topLine + line * kPreviewLineSpacing);
        dc.LineTo(right, topLine + line * kPreviewLineSpacing);
    }

    LogFont music;
    music.lfHeight = -4 * kPreviewLineSpacing;
    music.lfFaceName = platform::MusicFontFaceName();
    CFont font;
    if (!font.CreateFontIndirect(music))
        return;
    const CSelectObject<CFont> fontSel(dc, &font);
    const unsigned previousAlign = dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc.GetTextColor();
    const bool clefChosen = type == kTransposeClef;
    drawClef(dc, left, topLine, clefPosition, clefChosen ? colours.m_crText : colours.m_crGrey);
    drawKey(dc, left, topLine, clefPosition, key, clefChosen ? colours.m_crGrey : colours.m_crText);
    dc.SetTextColor(previousColour);
    dc.SetBkMode(previousMode);
    dc.SetTextAlign(previousAlign);
}
