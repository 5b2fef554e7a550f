/*
 * Gives each palette index its fixed list of button ids. The lists are compile-time tables and the
 * lookup hands out a view of one, so nothing is copied and a span stays valid for the whole run.
 * The order within a list is the order on the bar and need not follow the numbers.
 */
#include "palettes/palette_contents.h"

#include <array>
#include <cassert>

namespace
{

constexpr int kNotes[] = {16400, 16401, 16402, 16403, 16404, 16405, 16406, 16407, 16408,
                          16409, 16410, 16412, 16411, 16413, 16432, 16433, 16414, 16415,
                          16416, 16417, 16418, 16419, 16420, 16421};
// An id may stand in more than one list: 16432 and 16433 are also among the notes, so an id alone
// does not tell its palette.
constexpr int kRests[] = {16431, 16422, 16423, 16424, 16425, 16426, 16427,
                          16428, 16429, 16430, 16432, 16433};
constexpr int kArticulations[] = {16436, 16399, 16548, 16439, 16434, 16435, 16437,
                                  16438, 16440, 16416, 16418, 16420, 16441, 16442,
                                  16443, 16444, 16445, 16446, 16556, 16557};
constexpr int kClefs[] = {16447, 16448, 16450, 16451, 16449, 16553,
                          16452, 16453, 16454, 16455, 16546, 16547};
constexpr int kBarlines[] = {16456, 16457, 16459, 16460, 16461, 16458, 16468,
                             16469, 16473, 16465, 16463, 16470, 16462, 16464,
                             16559, 16560, 16467, 16466, 16471, 16472};
constexpr int kSignatures[] = {16474, 16475, 16476, 16477, 16478, 16479, 16480, 16481,
                               16497, 16482, 16490, 16483, 16491, 16484, 16492, 16485,
                               16493, 16486, 16494, 16487, 16495, 16488, 16496, 16489};
constexpr int kRhythmicGroups[] = {16498, 16499, 16500, 16501, 16502, 16561, 16503};
constexpr int kDynamics[] = {16504, 16505, 16506, 16507, 16554, 16508, 16509, 16510, 16511,
                             16558, 16512, 16513, 16514, 16515, 16555, 16516, 16517};
constexpr int kTempo[] = {16518, 16519, 16520, 16521, 16522, 16523,
                          16524, 16525, 16526, 16527, 16552, 16528};
constexpr int kTextAndTools[] = {
    16529, 16530, 16531, 32957, 16536, 16562, 16537, 16563, 16538, 16564, 16539, 16565,
    16540, 16566, 16541, 16567, 16542, 16568, 16543, 16569, 16544, 16570, 16545, 16571,
    16534, 16535, 16532, 16533, 16549, 16550, 16551};
constexpr int kReserved[] = {16572};

// The position here is the palette index, so the order must not change: kTextAndTools has to stay
// at 9 to agree with kTextAndToolsPalette.
constexpr std::array<std::span<const int>, 11> kPalettes = {
    kNotes, kRests, kArticulations, kClefs, kBarlines, kSignatures,
    kRhythmicGroups, kDynamics, kTempo, kTextAndTools, kReserved};

} // namespace

std::span<const int> PaletteButtons(int index)
{
    // The range is checked only in builds that keep asserts.
    assert(index >= 0 && index < static_cast<int>(kPalettes.size()));
    return kPalettes[static_cast<std::size_t>(index)];
}
