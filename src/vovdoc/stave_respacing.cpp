/*
 * Keeps one process-wide slot for the respacing in use, whose default moves nothing and reports 1.
 */
#include "stave_respacing.h"

namespace
{

class CKeepStaves final : public IStaveRespacing
{
public:
    int StretchMeasure(ScoreContext*, int) override { return 1; }
    void ScaleStaveVertically(ScoreContext*, int) override {}
};

} // namespace

platform::CServiceSlot<IStaveRespacing*>& StaveRespacingSlot()
{
    // Comes before the slot, which is built on first use from this object's address.
    static CKeepStaves keepStaves;
    static platform::CServiceSlot<IStaveRespacing*> slot(&keepStaves);
    return slot;
}

IStaveRespacing* SetStaveRespacing(IStaveRespacing* respacing)
{
    return StaveRespacingSlot().Set(respacing);
}

IStaveRespacing& StaveRespacing()
{
    return *StaveRespacingSlot().Get();
}
