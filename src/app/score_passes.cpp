#include "app/score_passes.h"

CProgramScorePasses& ProgramScorePasses()
{
    static CProgramScorePasses passes;
    return passes;
}
