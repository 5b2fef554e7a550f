// The ledger-line note recogniser on whole notes drawn from the music font
// on and off a drawn staff with their ledger lines, and on the whole notes
// of the engraved pages held against their truth.

#include "drawn_chord_staff.h"
#include "engraved_staves.h"

#include "recognition/staff_raster.h"
#include "recognition/symbols/ledger_note_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace
{

constexpr int kWholeNoteStaffHeight = 48;

// A staff with whole notes drawn at position codes, each with the ledger
// lines its code needs (unless told to leave some out).
class CWholeNoteStaff : public CDrawnChordStaff
{
public:
    explicit CWholeNoteStaff(int height = kWholeNoteStaffHeight) : CDrawnChordStaff(height) {}

    // A head at `code`, its left edge at x, with the ledger lines between
    // it and the staff, the `erased`-th from the staff (1..) left out.
    LRect Note(int code, int x, int erased = 0, char32_t glyph = kGlyphNoteheadWhole)
    {
        const LRect head = Head(glyph, x, code);
        const int needed = code > 136 ? (code - 136) / 2 : code < 128 ? (128 - code) / 2 : 0;
        for (int k = 1; k <= needed; ++k) {
            if (k == erased)
                continue;
            const int y = Y(code > 136 ? 136 + 2 * k : 128 - 2 * k);
            DrawBar(Image(), head.left - Spacing() / 3, y - 1, head.right + Spacing() / 3, y + 1);
        }
        return head;
    }

    // A white pixel in the middle of the left and the right rim of `head`
    // in its rows at a quarter, a half and three quarters of its height, as
    // a scan's speckles leave them.
    void SpeckRims(const LRect& head)
    {
        const int h = head.Height();
        for (const int y : {head.top + h / 4, head.top + h / 2, head.top + 3 * h / 4}) {
            int x = head.left;
            for (int rim = 0; rim < 2; ++rim) {
                while (x < head.right && !Image().Black(x, y))
                    ++x;
                const int start = x;
                while (x < head.right && Image().Black(x, y))
                    ++x;
                if (x - start >= 3)
                    Image().SetBlack((start + x) / 2, y, false);
                if (rim == 0)
                    x = (head.left + head.right) / 2; // the right rim lies beyond the hole
            }
        }
    }

    CLedgerNoteRecognizer& Recognizer()
    {
        m_pStave = &Build({});
        m_table = PageStaffTable{};
        m_table.Count = 1;
        m_table.Staves[0] = Record();
        m_work.assign(2048, 0);
        m_recognizer = std::make_unique<CLedgerNoteRecognizer>(Page(), m_table, m_work);
        return *m_recognizer;
    }
    const CLocStaveParams& Params() const { return m_pStave->m_Params; }

private:
    CLocStave* m_pStave = nullptr;
    PageStaffTable m_table{};
    std::vector<std::int16_t> m_work;
    std::unique_ptr<CLedgerNoteRecognizer> m_recognizer;
};

LRect Around(const LRect& r, int margin)
{
    return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

std::vector<int> FoundCodes(const CLedgerNoteRecognizer& recognizer)
{
    std::vector<int> codes;
    for (int i = 0; i < recognizer.GetHeadCount(); ++i)
        codes.push_back(recognizer.GetHead(i).code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

// One whole note a candidate: found with its code when its ledger lines
// are all there, refused when one is missing or the head is filled; codes
// run from five ledger lines below to five above (146 is the mend: the
// fifth line above is allowed as the fifth below is).
TEST(LedgerNoteRecognizer, WholeNotesWithTheirLedgerLines)
{
    struct Case {
        const char* name;
        int code;
        int erased; // the ledger line left out, counted from the staff (0 none)
        char32_t glyph;
        bool found;
        bool specks = false; // a white speck in each rim where the strokes are counted
    };
    const Case cases[] = {
        {"second space from the top", 133, 0, kGlyphNoteheadWhole, true},
        {"on the middle line", 132, 0, kGlyphNoteheadWhole, true},
        {"on the second ledger line above", 140, 0, kGlyphNoteheadWhole, true},
        {"second ledger line above, the first erased", 140, 1, kGlyphNoteheadWhole, false},
        {"above the second ledger line", 141, 0, kGlyphNoteheadWhole, true},
        {"on the fifth ledger line above", 146, 0, kGlyphNoteheadWhole, true},
        {"on the third ledger line below", 122, 0, kGlyphNoteheadWhole, true},
        {"on the fifth ledger line below", 118, 0, kGlyphNoteheadWhole, true},
        {"a filled head", 133, 0, kGlyphNoteheadBlack, false},
        {"white specks in its rims", 133, 0, kGlyphNoteheadWhole, true, true},
    };
    for (const Case& c : cases) {
        CWholeNoteStaff staff;
        const LRect head = staff.Note(c.code, 300, c.erased, c.glyph);
        if (c.specks)
            staff.SpeckRims(head);
        CLedgerNoteRecognizer& recognizer = staff.Recognizer();
        int restClass = -1;
        const bool found =
            recognizer.RecognizeOutsideStaffNote(Around(head, staff.Spacing() / 4), 0, restClass, staff.Params());
        EXPECT_EQ(restClass, 0) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        if (found && c.found) {
            EXPECT_EQ(FoundCodes(recognizer), std::vector<int>{c.code}) << c.name;
            EXPECT_EQ(recognizer.AcceptedHeads(), 1) << c.name;
        }
    }
}

// Whole notes of the noisy and the turned pages, their pixels as the page
// is read, pasted over a drawn staff of the page's line spacing with a
// staff line's first row on the drawn line's, each offered as the
// candidate the page offered. Specks inside the hole and on its rim made
// single columns' hole tops jump up and back, and each jump counted as a
// rise of the hole's edge: the roughness read 0.42 where the rule allows
// below 0.4. Specks in the row above the rim left white strictly inside
// the box there, taken as the upper half-hole's widest row: a hole a
// spacing wide, over the rule's 0.91. The turned page's head has its
// rim's ink running down from the line in the column left of its box,
// where the line's thickness was measured: the line's middle was set below
// the line, no column held the line there and the hole was not measured.
// The head above the staff of the noisy systems page had specks under its
// rim inside its box, bounding white as wide as a cut hole's in the row
// the open-edge rule reads. Each case was refused before.
TEST(LedgerNoteRecognizer, WholeNotesOfNoisyAndTurnedPages)
{
    constexpr const char* kRoughRim[] = {
        ".................#.......................#.",
        ".........................................#.",
        ".....................#.....................",
        "..............###############..............",
        "....#.....#######################..........",
        "........########.......#.#.#.######........",
        "......#########..........############......",
        ".....#########.....#......############.....",
        "....#########............#.############....",
        "..###########...............############...",
        "..###########.....#..........############..",
        "..###########................###.########..",
        ".############................#############.",
        "###########################################",
        "###########################################",
        "###########################################",
        "..############.................##########..",
        "...###########................###########.#",
        "...############...............##########...",
        "....############..........#..##########....",
        ".....#.##########............#########.....",
        "......############...........########.#....",
        "........############.......########........",
        "..........######################...........",
        "..#...........###############.............#",
        ".................#.....#...................",
        ".......#...................................",
        "..............................#............",
    };
    constexpr const char* kSpecksAboveTheRim[] = {
        "..........................................",
        "..........................................",
        "...#......................................",
        "....#...#.....#.....................#.....",
        "..............###############..........#..",
        "..........######################..........",
        "#.......########.......############.......",
        "......#########..........############.....",
        ".....#########............############....",
        "....#########..............############...",
        ".#.##########...............############..",
        "..###########................############.",
        "..###########................############.",
        "##########################################",
        "##########################################",
        "##########################################",
        ".############.................############",
        "..############................##.########.",
        "..############................###########.",
        "...############...............##########..",
        "....###########..............########.#...",
        ".....############.....#..#...#########....",
        "......#.##########..........#.###.###.....",
        "........############.......########.......",
        ".........#######################..........",
        "..............###############.............",
        "..........................................",
        "................#.........................",
    };
    // The turned orchestra page's whole note, its box cut where the rim is
    // widest, level with the line: the rim's ink runs down from the line
    // at the column left of the box.
    constexpr const char* kRimAtTheLine[] = {
        "...........................................",
        "...........................................",
        "...........................................",
        ".............###############...............",
        "..........#####################............",
        ".........######.......############.........",
        ".......#######..........############.......",
        ".....########............############......",
        ".....########..............############....",
        "....#########...............############...",
        "...##########................############..",
        "..###########................############..",
        "###########################################",
        "###########################################",
        "###########################################",
        "#############.................############.",
        ".#############................###########..",
        "..############................###########..",
        "..#############...............##########...",
        "...#############.............##########....",
        "....#############............#########.....",
        ".....#############..........#########......",
        "......##############.......########........",
        "........########################...........",
        "..........#...###############..............",
        "...........................................",
        "...........................................",
    };
    // The noisy systems page's whole note in the space above the staff,
    // on the top line: specks below the line, inside its box, bound a
    // white run wider than 0.4 of the box in the row above its bottom.
    constexpr const char* kSpecksBelowTheBox[] = {
        ".............................................",
        ".....#.......................................",
        ".......#..................#............#.....",
        "................###############..............",
        "............######################..#........",
        "..........########.......##########.#........",
        ".#......#########..........######.#####......",
        "...#...#########..#.........####.#######.....",
        "......#########..............#########.##....",
        ".....##########...............############...",
        "....###########................###########...",
        "....########.##................############..",
        "...############....#...........#############.",
        "...############.................############.",
        "...############.................############.",
        "...############.................############.",
        "....############..........#.....###########..",
        "....############................###########..",
        "....#############.......#.#.....##########...",
        "......############.............####.#####....",
        ".......############............#########.....",
        "........############..........#########......",
        "..#.......############.......########........",
        "#############################################",
        "#############################################",
        "#############################################",
        "................#....................#...#...",
        ".#......##...................................",
        ".......#.....................................",
        ".............................................",
        ".............................................",
    };
    struct Case {
        const char* name;
        std::span<const char* const> rows;
        int spacing;  // the staff's line spacing
        int code;     // the head's position code
        int line;     // the code of the staff line whose first row is `lineRow`
        int lineRow;  // in the pixels
        LRect candidate; // the candidate the page offered, in the pixels
    };
    const Case cases[] = {
        {"specks in the hole and on its rim", kRoughRim, 21, 128, 128, 13, {2, 3, 18, 26}},
        {"specks in the row above the rim", kSpecksAboveTheRim, 21, 134, 134, 13, {2, 3, 18, 25}},
        {"the rim beside the box at the line", kRimAtTheLine, 21, 128, 128, 12, {2, 3, 40, 24}},
        {"specks below the head in its box", kSpecksBelowTheBox, 21, 137, 136, 23, {3, 3, 43, 28}},
    };
    constexpr int kLeft = 300;
    for (const Case& c : cases) {
        CWholeNoteStaff staff(4 * c.spacing);
        const int top = staff.Y(c.line) - c.lineRow;
        DrawRows(staff.Image(), kLeft, top, c.rows);
        const LRect candidate{kLeft + c.candidate.left, top + c.candidate.top, kLeft + c.candidate.right,
                              top + c.candidate.bottom};
        CLedgerNoteRecognizer& recognizer = staff.Recognizer();
        int restClass = -1;
        EXPECT_TRUE(recognizer.RecognizeOutsideStaffNote(candidate, 0, restClass, staff.Params())) << c.name;
        EXPECT_EQ(FoundCodes(recognizer), std::vector<int>{c.code}) << c.name;
    }
}

// An arpeggio's wave left of a chord on the noisy piano page (line spacing
// 19), its pixels as the page is read pasted over a drawn staff with the
// bottom line's first row on the drawn one's, offered as the page offered
// it (the wave's candidate). A slice fitted over the wave and the left
// half of the head beside it (code 127) has a speck in its middle row
// where the white between them meets the head's rim: the speck was taken
// as the hole's end, so the rims either side of the white read alike and
// the box passed as a whole note. The hole runs on past a speck: the
// wave's candidate gives no head.
TEST(LedgerNoteRecognizer, ANoisyWaveBesideAChordIsNoWholeNote)
{
    constexpr const char* kWave[] = {
        "..........#......#........#.....................................#....#..",
        "..#......#..............................................................",
        "......................................................................#.",
        ".............................................#..........................",
        "........................................................................",
        "........................................................................",
        "...........................................#............................",
        ".........##............................#................................",
        ".........###................................#...........................",
        ".........####.......#...................................................",
        "########################################################################",
        "########################################################################",
        "########################################################################",
        ".............#####..................#######......############...........",
        ".........#...#######..............########.........##.########..........",
        ".............#######.............########............#..#######.........",
        ".#..........#########...........#########...#.........###########.......",
        "..#.........#########..........##########.............###########.......",
        "...........##########..........##########...............##########......",
        "..........##########........#.###########.........#....###########.....#",
        ".........#########.............##########..............###########......",
        "#.......#########.............###########.............#.##########......",
        "#......#########.............############...............##########......",
        "......#########................###########.........#..#.##########......",
        "......#########................###########.......#......#########.......",
        "......########..................###########............#########........",
        ".......#######...................###########...........########........#",
        ".........#####....................###########.........########..........",
        "...#.....######.....................###########......########...........",
        "########################################################################",
        "########################################################################",
        "########################################################################",
        ".............#####......................................................",
        ".............######.....................................................",
        ".............#######....................................................",
        "............#########...........................##......................",
        "............##########..................................................",
        "........#..#.########......................#.......................#....",
        "..........#####.####....................................................",
        ".........#########.......................##############.................",
        "........#########.....................###############.####..............",
        ".......#########....................#######......####.#######...........",
        "......#.#######...................########.........###########..........",
        "......##########.................########............##########.........",
        "......########..................#########.............##########........",
        ".......#######.................########.#.....#.......###########.......",
        ".........#####..........#......####.#####..............###########......",
        ".........######...............#.#########..............###########......",
        "########################################################################",
        "########################################################################",
        "########################################################################",
        ".............#####.....#.#.....###########..............######.###......",
        ".......#.....######...#........###########..............#########.......",
        ".............#######........#...###########............#########........",
        "............#########............###########...........########.........",
        "............#########.....#.......###########.........########..........",
        "#..........##########...............###########......########...........",
        "..........##########.......#..........####################..............",
        ".........#########.......................##############.................",
        "........#########.......................................................",
        ".......#########........................................................",
        "....#..########...............................#...#.....................",
        "......#########.........................................................",
        "......#####.###.............................#.#.........................",
        "......#######...........................................................",
        ".........#####........##############################.###################",
        "..........#####......############################.####.#################",
        "...........#####.....###################################################",
        "............#####....###################################################",
        ".............#####...#.####################.############################",
        ".............######.......#..............................#..............",
        ".............#######.................#..................................",
        "#...........#########............#......................................",
        "............#########.............#.....................................",
        "...........##########..........#........................................",
        "..........##########.......................................#............",
        ".........#########....................#..##############............#....",
        ".......##########.....................#.##################..............",
        ".......#########....................#######......#######.####...........",
        "......#########...................########.........####.######..........",
        "...#..#########..................########............##########.........",
        "......########..................#########.............##########........",
        ".......#######.................##########.............####.######.......",
        ".........#####.................##########..............###########......",
        "..........#####.......###########################################.######",
        "...........####......########################################.##########",
        ".............###.....###########################.#######################",
        ".............####....##########################.########################",
        "...#...........####...##########################################.#######",
        "........#.......##.............###########..............#####.###.......",
        "...............#.....#..........###########............#########........",
        ".................................#.#########...........########.........",
        "..................................###########..........#######..........",
        "............................#.......###########......#####.##...........",
        "......................................##############.##.##..............",
        "........##............................#..##############.................",
        "......................................#.................................",
        "........................................................................",
    };
    constexpr int kNoisySpacing = 19;
    constexpr int kBottomLineRow = 48;
    constexpr int kLeft = 300;
    CWholeNoteStaff staff(4 * kNoisySpacing);
    const int top = staff.Y(kNoteBottomLineCode) - kBottomLineRow;
    DrawRows(staff.Image(), kLeft, top, kWave);
    CLedgerNoteRecognizer& recognizer = staff.Recognizer();
    int restClass = -1;
    // The chord's two heads first, as on the page: the fits of later
    // slices take the page's mean head width.
    const auto offer = [&](int left, int top0, int right, int bottom) {
        recognizer.RecognizeOutsideStaffNote({kLeft + left, top + top0, kLeft + right, top + bottom}, 0, restClass,
                                             staff.Params());
        return FoundCodes(recognizer);
    };
    EXPECT_EQ(offer(30, 10, 45, 31), std::vector<int>{131});
    EXPECT_EQ(offer(31, 39, 66, 58), std::vector<int>{128});
    EXPECT_EQ(offer(6, 7, 19, 90), std::vector<int>{});
}

// An arpeggio's wave left of a chord of whole notes on a 200 dpi scan of
// the piano page (line spacing 12 to 13), pasted with the top line's
// first row on the drawn one's, offered as the page offered it (the
// wave's candidate). Slices of the wave, widened to a head's width, moved
// their left edges over the wave's short runs onto the chord's heads
// beside it: those heads are not the wave's, and taken for them the wave
// was lost as an arpeggio (and the heads went to the wave's chord). A
// slice's head lies in its candidate's columns; the wave's candidate
// gives none.
TEST(LedgerNoteRecognizer, AWaveBesideAChordHoldsNoHeadOfIt)
{
    constexpr const char* kWave[] = {
        "...................###..........######..........###.......",
        "...................###..........#######..........##.......",
        "...................###..........#######..........###......",
        "...................##...........#######..........###......",
        "...................##...........######............##......",
        "...................#..............###.............##......",
        "..........................................................",
        ".............................................#............",
        ".........##...............................................",
        ".........###..............................................",
        "..........###.............................................",
        "...........####..............############.................",
        "...........#####...........#################..............",
        "...........######........######......########.............",
        "...........######.......#######.......########............",
        "..........######################.......########...........",
        ".........#############################################....",
        "........########.#####################################....",
        ".......#######....####################################....",
        ".......#######.........########.........#######...........",
        ".......######...........########........#######...........",
        "........#####............########......#######............",
        ".........#####............#########...#######.............",
        "...........####.............###############...............",
        "...........#####................#######...................",
        "...........######.........................................",
        "...........######.........................................",
        "..........#######.........................................",
        ".........############################################.....",
        "........########.#####################################....",
        ".......#######...#####################################....",
        ".......######...........#############################.....",
        ".......######...........#######.......########............",
        "........#####..........########........########...........",
        ".........####..........########.........#######...........",
        "..........####.........########.........########..........",
        "...........####........########.........########..........",
        "...........#####.......########.........#######...........",
        "...........######.......########........#######...........",
        "...........######........########......#######............",
        "#############################################.............",
        "##########################################################",
        "##########################################################",
        "##########################################################",
        ".......######............######......########.............",
        ".......######...........#######.......########............",
        "........#####..........########........########...........",
        ".........####..........########.........#######...........",
        "..........####.........########.........########..........",
        "...........#####.......########.........#######...........",
        "...........######......########.........#######...........",
        "...........######.......########........#######...........",
        "##############################################............",
        "##########################################################",
        "##########################################################",
        "##########################################################",
        ".......######............######......########.............",
        ".......######...........#######.......########............",
        "........#####..........########........########...........",
        ".........####..........#######..........#######...........",
        "..........####.........########.........#######...........",
        "............###........########.........#######...........",
        "...........#.##........########.........#######...........",
        "........................########........#######...........",
        ".........................########......#######............",
        "#############################################.............",
        "##########################################################",
        "##########################################################",
        "##########################################################",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "..........................................................",
        "############################################..............",
        "##########################################################",
        "##########################################################",
        "##########################################################",
        "..........................................................",
        "..........................................................",
        "..........................................................",
    };
    constexpr int kSpacing = 12;
    constexpr int kTopLineRow = 40;
    constexpr int kLeft = 300;
    CWholeNoteStaff staff(4 * kSpacing);
    const int top = staff.Y(kNoteTopLineCode) - kTopLineRow;
    DrawRows(staff.Image(), kLeft, top, kWave);
    CLedgerNoteRecognizer& recognizer = staff.Recognizer();
    int restClass = -1;
    recognizer.RecognizeOutsideStaffNote({kLeft + 7, top + 8, kLeft + 15, top + 62}, 0, restClass, staff.Params());
    EXPECT_EQ(FoundCodes(recognizer), std::vector<int>{});
}

// Two whole notes a second apart in one candidate, the upper beside the
// lower. Measured floor: neither is found, since every slice spans the
// candidate's whole width, so the fitted box holds both heads (over 3
// spacings wide, beyond the 2.51 limit) and the neighbour search is never
// reached; what holds is that no code is found twice.
TEST(LedgerNoteRecognizer, SecondsInOneCandidate)
{
    for (const int lower : {133, 140, 121}) {
        CWholeNoteStaff staff;
        const LRect a = staff.Note(lower, 300);
        const LRect b = staff.Note(lower + 1, a.right);
        CLedgerNoteRecognizer& recognizer = staff.Recognizer();
        int restClass = -1;
        const LRect both{a.left, std::min(a.top, b.top), b.right, std::max(a.bottom, b.bottom)};
        recognizer.RecognizeOutsideStaffNote(Around(both, staff.Spacing() / 4), 0, restClass, staff.Params());
        std::vector<int> codes = FoundCodes(recognizer);
        EXPECT_EQ(std::unique(codes.begin(), codes.end()), codes.end()) << lower;
    }
}

// A staff index above 35 and a candidate lower than 0.9 spacings give
// nothing.
TEST(LedgerNoteRecognizer, RefusedCandidates)
{
    CWholeNoteStaff staff;
    const LRect head = staff.Note(133, 300);
    CLedgerNoteRecognizer& recognizer = staff.Recognizer();
    int restClass = -1;
    EXPECT_FALSE(recognizer.RecognizeOutsideStaffNote(head, 36, restClass, staff.Params()));
    const LRect low{head.left, head.top, head.right, head.top + staff.Spacing() * 8 / 10};
    EXPECT_FALSE(recognizer.RecognizeOutsideStaffNote(low, 0, restClass, staff.Params()));
    EXPECT_EQ(recognizer.GetHeadCount(), 0);
}

namespace
{

// The box a head is offered in: a quarter spacing of margin where the page
// is clear, none toward a neighbouring head's box (a candidate cut from the
// page never reaches into the ink of another symbol).
LRect OfferedBox(const LRect& head, const std::vector<LRect>& others, int margin)
{
    LRect box = Around(head, margin);
    for (const LRect& o : others) {
        if ((o.left == head.left && o.top == head.top) || o.right <= box.left || o.left >= box.right ||
            o.bottom <= box.top || o.top >= box.bottom)
            continue;
        // The side the neighbour lies on keeps the head's own edge.
        const int dx = (o.left + o.right) - (head.left + head.right);
        const int dy = (o.top + o.bottom) - (head.top + head.bottom);
        if (std::abs(dy) >= std::abs(dx) && dy < 0)
            box.top = head.top;
        else if (std::abs(dy) >= std::abs(dx))
            box.bottom = head.bottom;
        else if (dx < 0)
            box.left = head.left;
        else
            box.right = head.right;
    }
    return box;
}

} // namespace

// The whole notes of the engraved pages, all off the staff (chords on
// ledger lines), each offered as its head's box with a quarter spacing of
// margin where no other head lies: recall, precision and the codes of the
// matches, each counted from the staff whose ledger lines hold the head.
TEST(LedgerNoteRecognizer, EngravedWholeNotes)
{
    int truths = 0;
    int matched = 0;
    int found = 0;
    int codesRight = 0;
    for (const char* name : kChordPages) {
        CEngravedStaves staves(name);
        std::vector<std::int16_t> work(static_cast<std::size_t>(std::max(staves.Page().Width(), staves.Page().Height())));
        CLedgerNoteRecognizer recognizer(staves.Page(), *staves.Page().StaffTable(), work);
        std::vector<LRect> heads;
        for (const auto& head : staves.Truth()["symbols"]["NoteHead"])
            heads.push_back(CEngravedStaves::Box(head));
        for (const auto& head : staves.Truth()["symbols"]["NoteHead"]) {
            if (head.value("duration-log", "") != "0.0")
                continue;
            const double position = std::stod(head.value("staff-position", "0"));
            const LRect box = CEngravedStaves::Box(head);
            const int staff = TruthStaffOfPosition(staves.Truth(), (box.top + box.bottom) / 2.0, position);
            const int code = kNoteBottomLineCode + 4 + static_cast<int>(std::lround(position));
            auto stave = staves.MakeStave(staff);
            int restClass = 0;
            ++truths;
            if (!recognizer.RecognizeOutsideStaffNote(OfferedBox(box, heads, staves.Staff(staff).LineSpacing / 4),
                                                      staff, restClass, stave->m_Params))
                continue;
            bool hit = false;
            for (int i = 0; i < recognizer.GetHeadCount(); ++i) {
                ++found;
                const WholeHead& h = recognizer.GetHead(i);
                const int cx = (h.box.left + h.box.right) / 2;
                const int cy = (h.box.top + h.box.bottom) / 2;
                if (!hit && cx >= box.left && cx < box.right && cy >= box.top && cy < box.bottom) {
                    hit = true;
                    ++matched;
                    codesRight += h.code == code ? 1 : 0;
                }
            }
        }
    }
    const double recall = truths == 0 ? 1.0 : double(matched) / truths;
    const double precision = found == 0 ? 1.0 : double(matched) / found;
    std::printf("whole notes: %d, recall %.3f, precision %.3f, codes right %d of %d\n", truths, recall, precision,
                codesRight, matched);
    // Measured: all 48 heads, with their codes and nothing else. Until
    // the test offered each head from its own staff and
    // kept its margin out of the neighbouring heads, 13 were found: a head
    // of a chord stacked in thirds took in its neighbours' ink, and the
    // head on five ledger lines above the lower staff was offered to the
    // upper one. 42 until a head whose middle was rounded to a line
    // position took the space below it whichever side it lay on: on
    // chords_16-1 the head above five ledger lines (d = 18.47 half spaces
    // with the whole-pixel spacing) read 145, a space low, and its ledger
    // count failed. 43 until the line-column rule (a run of at most max(9,
    // thickness + 2) pixels holds the line through the head) also allowed
    // 0.3 spacings: LilyPond's ledger lines at 600 dpi are 10 to 11 pixels,
    // so no column held the line and the hole was not measured: one head
    // on five ledger lines (chords_26_600-1), the lowest head of a chord of
    // chords_20_600-1 and the three lower heads of chords_26_600-2's chord.
    EXPECT_EQ(truths, 48);
    EXPECT_EQ(matched, truths);
    EXPECT_EQ(precision, 1.0);
    EXPECT_EQ(codesRight, matched);
}

// Candidates the page's scanner cut from whole notes on and between ledger
// lines, in the engraved pages' own pixels, each offered to one recogniser
// in turn: a left piece reaching from a ledger line's stub into the head.
// On piano-1 the head on the third ledger line below was lost: its slice,
// widened to two spacings from the stub, ended inside the far rim, and the
// side walk (which only follows growing runs) stopped there, cutting the
// rim off. On chords_16-1 the first head of a stacked chord, so fitted,
// set a mean head width of 24 pixels for 30; with the width right, the
// piece of the chord below, cut through the holes, lost its top head: the
// box past the stub fitted to 12 pixels ending in the hole. Its chord in
// the gap of the last piano staff, three whole notes a third apart on the
// second to fourth ledger lines in one piece, kept one head: the piece's
// even slices, 20 rows for heads 17 apart, cut the lower two through their
// rims.
TEST(LedgerNoteRecognizer, LeftPiecesOfHeadsOnLedgerLines)
{
    struct Offer {
        LRect candidate;
        int heads; // found in it
    };
    struct Case {
        const char* page;
        int staff;
        std::vector<Offer> offers;
        int left;  // every found head spans these columns
        int right;
    };
    const Case cases[] = {
        {"piano-1", 15, {{{1765, 3313, 1789, 3332}, 1}}, 1775, 1806},
        {"piano-1", 15, {{{1765, 3313, 1800, 3332}, 1}}, 1775, 1806},
        {"chords_16-1", 3, {{{855, 1161, 877, 1178}, 1}, {{855, 1184, 877, 1237}, 3}}, 866, 893},
        {"chords_16-1", 7, {{{859, 2472, 897, 2532}, 3}}, 868, 896},
    };
    for (const Case& c : cases) {
        CEngravedStaves staves(c.page);
        std::vector<std::int16_t> work(static_cast<std::size_t>(std::max(staves.Page().Width(), staves.Page().Height())));
        CLedgerNoteRecognizer recognizer(staves.Page(), *staves.Page().StaffTable(), work);
        auto stave = staves.MakeStave(c.staff);
        for (const Offer& offer : c.offers) {
            SCOPED_TRACE(testing::Message() << c.page << " candidate at " << offer.candidate.left << ","
                                            << offer.candidate.top << " to " << offer.candidate.right << ","
                                            << offer.candidate.bottom);
            int restClass = -1;
            recognizer.RecognizeOutsideStaffNote(offer.candidate, c.staff, restClass, stave->m_Params);
            EXPECT_EQ(recognizer.GetHeadCount(), offer.heads);
            for (int i = 0; i < recognizer.GetHeadCount(); ++i) {
                const LRect& head = recognizer.GetHead(i).box;
                EXPECT_LE(head.left, c.left) << "head " << i;
                EXPECT_GE(head.right, c.right) << "head " << i;
            }
        }
    }
}

// A recogniser keeps what it fitted and measured for each box of a pass: a
// candidate offered again is answered from what it kept, and must find the
// heads it found the first time, on and between ledger lines alike (three
// heads a third apart on chords_16-1's ledger lines, the head on the third
// ledger line below piano-1's last staff).
TEST(LedgerNoteRecognizer, ACandidateOfferedAgainFindsTheSameHeads)
{
    struct Case {
        const char* page;
        int staff;
        LRect candidate;
        int heads;
    };
    const Case cases[] = {
        {"chords_16-1", 7, {859, 2472, 897, 2532}, 3},
        {"piano-1", 15, {1765, 3313, 1800, 3332}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CEngravedStaves staves(c.page);
        std::vector<std::int16_t> work(static_cast<std::size_t>(std::max(staves.Page().Width(), staves.Page().Height())));
        CLedgerNoteRecognizer recognizer(staves.Page(), *staves.Page().StaffTable(), work);
        auto stave = staves.MakeStave(c.staff);
        std::vector<WholeHead> first;
        for (int offer = 0; offer < 2; ++offer) {
            int restClass = -1;
            EXPECT_TRUE(recognizer.RecognizeOutsideStaffNote(c.candidate, c.staff, restClass, stave->m_Params));
            ASSERT_EQ(recognizer.GetHeadCount(), c.heads) << "offer " << offer;
            for (int i = 0; i < recognizer.GetHeadCount(); ++i) {
                const WholeHead& head = recognizer.GetHead(i);
                if (offer == 0) {
                    first.push_back(head);
                    continue;
                }
                const WholeHead& before = first[static_cast<std::size_t>(i)];
                EXPECT_EQ(head.code, before.code) << "head " << i;
                EXPECT_EQ(head.box.left, before.box.left) << "head " << i;
                EXPECT_EQ(head.box.top, before.box.top) << "head " << i;
                EXPECT_EQ(head.box.right, before.box.right) << "head " << i;
                EXPECT_EQ(head.box.bottom, before.box.bottom) << "head " << i;
            }
        }
    }
}
