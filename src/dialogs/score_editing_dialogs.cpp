#include "dialogs/score_editing_dialogs.h"

#include <utility>

namespace
{

IScoreEditingDialogs*& installedEditingDialogs()
{
    static IScoreEditingDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

IScoreEditingDialogs* SetScoreEditingDialogs(IScoreEditingDialogs* dialogs)
{
    return std::exchange(installedEditingDialogs(), dialogs);
}

IScoreEditingDialogs* GetScoreEditingDialogs()
{
    return installedEditingDialogs();
}
