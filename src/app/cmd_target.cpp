/*
 * Keeps each target's handlers as a list of id ranges and walks a route of targets until one
 * reports the id as handled. The same lookup serves both running and updating; a null CCmdUI means
 * run.
 */
#include "app/cmd_target.h"

bool CCmdTarget::OnCmdMsg(int id, CCmdUI* ui)
{
    for (const Entry& entry : m_aEntries) {
        // The first matching entry wins, so with overlapping ranges the one registered earlier
        // hides the later.
        if (id < entry.nFirst || id > entry.nLast)
            continue;
        if (ui == nullptr) {
            entry.handler(id);
            return true;
        }
        // Enabling comes first so that the update handler's own choice stands.
        ui->Enable();
        if (entry.update)
            entry.update(*ui);
        return true;
    }
    return false;
}

void CCmdTarget::OnCommand(int id, Handler handler, UpdateHandler update)
{
    // A single id is stored as the range id..id, with a wrapper that drops the argument.
    m_aEntries.push_back(
        {id, id, [handler = std::move(handler)](int) { handler(); }, std::move(update)});
}

void CCmdTarget::OnCommandRange(int first, int last, std::function<void(int)> handler,
                                UpdateHandler update)
{
    m_aEntries.push_back({first, last, std::move(handler), std::move(update)});
}

CCmdUI UpdateCommand(int id, const std::vector<CCmdTarget*>& route)
{
    CCmdUI ui(id);
    for (CCmdTarget* target : route) {
        if (target != nullptr && target->OnCmdMsg(id, &ui))
            return ui;
    }
    return ui;
}

bool RouteCommand(int id, const std::vector<CCmdTarget*>& route)
{
    for (CCmdTarget* target : route) {
        if (target != nullptr && target->OnCmdMsg(id, nullptr))
            return true;
    }
    return false;
}
