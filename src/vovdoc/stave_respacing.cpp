#include "stave_respacing.h"

namespace
{

class CKeepStaves final : public IStaveRespacing
{
public:
    int StretchMeasure(ScoreContext*, int) override { return 1; }
    void ScaleStaveVertically(ScoreContext*, int) override {}
};

CKeepStaves g_KeepStaves;
IStaveRespacing* g_pRespacing = nullptr;

} // namespace

IStaveRespacing* SetStaveRespacing(IStaveRespacing* respacing)
{
    IStaveRespacing* previous = g_pRespacing;
    g_pRespacing = respacing;
    return previous;
}

IStaveRespacing& StaveRespacing()
{
    return g_pRespacing != nullptr ? *g_pRespacing : g_KeepStaves;
}
