#include "view/ui/view_edit_seams.h"

namespace
{

IViewEditSeams g_defaults;
IViewEditSeams* g_pSeams = nullptr;

} // namespace

IViewEditSeams& ViewEditSeams()
{
    return g_pSeams != nullptr ? *g_pSeams : g_defaults;
}

IViewEditSeams* SetViewEditSeams(IViewEditSeams* seams)
{
    IViewEditSeams* previous = g_pSeams;
    g_pSeams = seams;
    return previous;
}
