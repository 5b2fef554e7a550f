#include "layout/layout_seams.h"

#include <utility>

namespace
{

ILayoutSeams*& installedSeams()
{
    static ILayoutSeams* seams = nullptr;
    return seams;
}

} // namespace

ILayoutSeams* SetLayoutSeams(ILayoutSeams* seams)
{
    return std::exchange(installedSeams(), seams);
}

ILayoutSeams& GetLayoutSeams()
{
    static ILayoutSeams defaults;
    ILayoutSeams* seams = installedSeams();
    return seams != nullptr ? *seams : defaults;
}
