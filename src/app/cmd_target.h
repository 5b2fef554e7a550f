#pragma once
// Commands by id, as the menus, toolbars and accelerators send them, and the
// update of their state before they are shown.
//
// A command goes along a route: the active view, its document, its frame,
// the main frame, the application. The first target with a handler for the
// id takes it. An update runs the same route with a CCmdUI: a target with a
// handler enables the command (and its update handler, when it has one, may
// disable it, check it or change its text); a command that no target on the
// route handles is disabled.

#include <functional>
#include <string>
#include <vector>

class CCmdUI
{
public:
    explicit CCmdUI(int id) : m_nID(id) {}

    int GetID() const { return m_nID; }
    void Enable(bool on = true) { m_bEnabled = on; }
    // 0 unchecked, 1 checked.
    void SetCheck(int check = 1) { m_nCheck = check; }
    // A radio mark: checked, shown as one choice among several.
    void SetRadio(bool on = true)
    {
        m_nCheck = on ? 1 : 0;
        m_bRadio = true;
    }
    void SetText(std::string text) { m_strText = std::move(text); }

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    bool IsRadio() const { return m_bRadio; }
    // Empty when no handler changed the text.
    const std::string& GetText() const { return m_strText; }

private:
    int m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
    bool m_bRadio = false;
    std::string m_strText;
};

class CCmdTarget
{
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    virtual ~CCmdTarget() = default;

    // Runs command `id` (ui null) or fills `ui` with its state. True when
    // this target, or one it passes the command on to, handles it.
    virtual bool OnCmdMsg(int id, CCmdUI* ui);

protected:
    // Handles `id`; `update` may refine its state (enabled by default).
    void OnCommand(int id, Handler handler, UpdateHandler update = {});
    // Handles every id of first..last; the handler gets the id.
    void OnCommandRange(int first, int last, std::function<void(int)> handler,
                        UpdateHandler update = {});

private:
    struct Entry {
        int nFirst;
        int nLast;
        std::function<void(int)> handler;
        UpdateHandler update;
    };
    std::vector<Entry> m_aEntries;
};

// Runs the update of `id` along `route` (the first target that handles it
// decides) and returns the state; a command no target handles is disabled.
CCmdUI UpdateCommand(int id, const std::vector<CCmdTarget*>& route);
// Runs command `id` along `route`; false when no target handles it.
bool RouteCommand(int id, const std::vector<CCmdTarget*>& route);
