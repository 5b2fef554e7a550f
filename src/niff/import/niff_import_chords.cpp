// Guitar chord grids and chord symbols of an imported staff: a grid
// becomes a chord diagram, a chord symbol the label of the grid it names or
// a chord of its own.

#include "dialogs/chord_symbol.h"
#include "layout/symbol_placement.h"
#include "niff/import/niff_chord_name.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// The most frets and strings the grid byte's nibbles hold.
constexpr int kMostFrets = 15;
// Both counts share one byte, frets in the low nibble and strings in the high one.
constexpr int kMostStrings = 15;
// String words: not played, open, and the dot kind with its fret.
constexpr std::uint16_t kOpenString = 16;
// An open string is the dot kind with fret 0, which is why both constants are 16.
constexpr std::uint16_t kDotKind = 16;

} // namespace

// Inserts a diagram record with an empty box at the point and returns its stream offset, or -1.
// The stream is fetched after the insertion and the tag at the offset compared, so callers may
// view the result as a chord diagram.
int CNiffImport::InsertChordDiagram(SPoint point)
{
    const int offset = CObjCursor(m_pScore, 0, -1)
                           .InsertAt(LRect{point.x, point.y, point.x, point.y}, ObjTag("guch"),
                                     sizeof(ChordDiagramRecord));
    std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
    if (offset < 0 || stream == nullptr || std::memcmp(stream + offset, "guch", 4) != 0)
        return -1;
    return offset;
}

// Lets the layout place the diagram, then overrides its vertical position: the box keeps its
// height and its bottom goes to the point, measured from the stave's top. With the point at 500,
// the stave top at 420 and a height of 60, the box runs from 20 to 80. The offset must be that of
// a diagram, as it is not checked here.
void CNiffImport::PlaceChordAt(int offset, SPoint point)
{
    PlaceChordDiagram(*m_pScore, 0, offset, point.x, true, true);
    std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
    SRect& box = ChordDiagramView(stream + offset).m_Header.m_rcBox;
    const int height = box.bottom - box.top;
    box.bottom = ScoreCoordinate(point.y - m_Stave.top);
    box.top = ScoreCoordinate(box.bottom - height);
}

int CNiffImport::ConvertGuitarGrid(NiffChunk grid, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    // Larger counts would spill into the other nibble or wrap to 0.
    const int frets = std::min<int>(image.DataByte(grid, 0), kMostFrets);
    // Four frets and six strings pack below into 4 | 6 << 4 = 100.
    const int strings = std::min<int>(image.DataByte(grid, 1), kMostStrings);
    const std::string text = m_File.GetString(m_File.StringOffsetAt(grid, 2));
    bool placed = false;
    const SPoint point = SymbolPoint(grid, position, 4, placed);
    const int offset = InsertChordDiagram(point);
    if (offset < 0)
        return -1;
    GuitarChord& chord =
        ChordDiagramView(GetObjectStream(m_pScore->GetContext(), 0) + offset).m_Chord;
    chord.m_bGrid = std::uint8_t(frets | strings << 4);
    chord.m_bPosition = 0;
    // One character per string. A text shorter than the string count leaves the remaining words as
    // the insertion made them.
    for (int i = 0; i < strings && i < int(text.size()) && i < 16; ++i) {
        const char c = text[std::size_t(i)];
        // The digit 0 is a string not played, 9 an open one, and others a dot at that fret: "032"
        // gives 0, 19 and 18.
        chord.m_awStrings[i] = c == '0'   ? 0
                               : c == '9' ? kOpenString
                                          : std::uint16_t(kDotKind | ((c - '0') & 0xFF));
    }
    PlaceChordAt(offset, point);
    // Kept for ConvertChordSymbol, which labels this diagram when a symbol is anchored to a grid.
    m_nLastGrid = offset;
    return offset;
}

// The anchor override tag decides the case: a symbol anchored to a grid labels the latest grid,
// one anchored to a time-slice gets a diagram of its own. Without the tag, or with another anchor,
// nothing is made and the result is -1.
int CNiffImport::ConvertChordSymbol(NiffChunk symbol, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    const NiffChordName name = ParseChordName(m_File.GetString(m_File.StringOffsetAt(symbol, 0)));
    const NiffTag anchor = m_File.FindTag(symbol, niff_tag::kAnchorOverride);
    const std::uint32_t kind = anchor.IsNone() ? 0 : image.TagLong(anchor, 0);
    int offset = -1;
    if (kind == NiffFourCC("gtgr")) {
        std::uint8_t* stream = GetObjectStream(m_pScore->GetContext(), 0);
        // The remembered grid is a bare stream offset, so the tag found there is checked before it
        // is used as a diagram.
        if (m_nLastGrid < 0 || stream == nullptr ||
            std::memcmp(stream + m_nLastGrid, "guch", 4) != 0)
            return -1;
        offset = m_nLastGrid;
    } else if (kind == NiffFourCC("tmsl")) {
        bool placed = false;
        const SPoint point = SymbolPoint(symbol, position, 4, placed);
        offset = InsertChordDiagram(point);
        if (offset < 0)
            return -1;
        // A symbol of its own has a name but no grid, so the diagram part is cleared and only the
        // label below is filled in.
        ClearDiagram(ChordDiagramView(GetObjectStream(m_pScore->GetContext(), 0) + offset).m_Chord);
        PlaceChordAt(offset, point);
    } else {
        return -1;
    }
    // Looked up afresh from the offset, for both cases, rather than held across the placement.
    GuitarChord& chord =
        ChordDiagramView(GetObjectStream(m_pScore->GetContext(), 0) + offset).m_Chord;
    SetLabel(chord, std::uint8_t(name.nRoot), std::uint8_t(name.nBass), name.strTonality.c_str(),
             name.strExtension.c_str(), name.strAugmentation.c_str());
    return offset;
}
