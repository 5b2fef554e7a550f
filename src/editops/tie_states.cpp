// Tie states of heads and stems.

#include "editops/tie_states.h"

#include "store/vov_object.h"

int GetNoteTieState(const std::uint8_t* record)
{
    if (GetObjectType(record) != OT_NOTE)
        return kNoTie;
    const std::uint8_t ties = record[11];
    const bool starts = (ties & 0xA0) == 0xA0 || (ties & 0x90) == 0x90;
    const bool ends = (ties & 0x0A) == 0x0A || (ties & 0x09) == 0x09;
    if (starts && ends)
        return kTieBoth;
    return starts ? kTieStartOnly : ends ? kTieEndOnly : kNoTie;
}

int GetStemTieState(const std::uint8_t* record)
{
    if (GetObjectType(record) != OT_STEM)
        return kNoTie;
    int state = kNoTie;
    for (const std::uint8_t* next = record; next[4] != 0;) {
        next += next[4];
        switch (GetObjectType(next)) {
        case OT_BEAM:
        case OT_BEAM_PART:
        case OT_TUPL:
        case OT_TUPL_PART:
        case OT_TIEB:
        case OT_TIE_END:
            break;
        case OT_NOTE: {
            const int note = GetNoteTieState(next);
            if (note == kNoTie)
                break;
            const bool opposite = (note == kTieStartOnly && state == kTieEndOnly) ||
                                  (note == kTieEndOnly && state == kTieStartOnly);
            state = opposite ? kTieBoth : note;
            break;
        }
        default:
            return state;
        }
    }
    return state;
}
