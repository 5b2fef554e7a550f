#include "key_signature.h"

namespace
{

// Per clef family: the staff positions of the first to seventh sharp, then of
// the first to seventh flat.
constexpr unsigned char kPositions[5][14] = {
    // treble (and its octave forms, and percussion)
    {136, 133, 137, 134, 131, 135, 132, 132, 135, 131, 134, 130, 133, 129},
    // bass (and its octave forms)
    {134, 131, 135, 132, 129, 133, 130, 130, 133, 129, 132, 128, 131, 127},
    // mezzo-soprano
    {133, 130, 134, 131, 135, 132, 136, 129, 132, 128, 131, 134, 137, 133},
    // alto
    {135, 132, 136, 133, 137, 134, 131, 131, 134, 130, 133, 129, 132, 128},
    // tenor
    {130, 134, 131, 135, 132, 136, 133, 133, 136, 132, 135, 131, 134, 130},
};

// Row of each clef code 1..10.
constexpr int kRowOfClef[11] = {-1, 0, 1, 2, 3, 4, 0, 0, 1, 1, 0};

} // namespace

int KeySigAccidentalPosition(int clef, int n)
{
    if (clef < 1 || clef > 10 || n == 0 || n > 7 || n < -7)
        return 0;
    const int column = n > 0 ? n - 1 : 7 + (-n - 1);
    return kPositions[kRowOfClef[clef]][column];
}
