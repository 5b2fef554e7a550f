#pragma once
// The respacing of a stave's records that page layout asks for when a
// stave gets wider, narrower or taller: the editing operations provide it
// and the process's start-up installs it. With none installed the records
// stay where they are, which is what a stave whose size did not change
// needs.

#include "platform/service_slot.h"
#include "store/score_tree.h"

class IStaveRespacing
{
public:
    virtual ~IStaveRespacing() = default;
    // Stretches the content of cursor 0's stave by `n` units (n < 0
    // compresses); cursor 0's current record stays the one it was.
    virtual int StretchMeasure(ScoreContext* context, int n) = 0;
    // The same for the content after the stave's opening barline, clef and
    // signatures, which stay where they are; by default the whole stave.
    virtual int StretchAfterStaveStart(ScoreContext* context, int n)
    {
        return StretchMeasure(context, n);
    }
    // Scales the records of cursor 0's stave after its height grew by `n`.
    virtual void ScaleStaveVertically(ScoreContext* context, int n) = 0;
};

// The installed respacing (not owned; null restores the one that changes
// nothing) and the one in use.
IStaveRespacing* SetStaveRespacing(IStaveRespacing* respacing);
IStaveRespacing& StaveRespacing();
platform::CServiceSlot<IStaveRespacing*>& StaveRespacingSlot();
