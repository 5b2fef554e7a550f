// The main frame's arrangements of its bars: one per kind of active
// document, each kept as the main window's saved state under its profile
// name, with a flag that says whether it was ever recorded.

#include "app/app_seams.h"
#include "app/doc_template.h"
#include "app/document.h"
#include "app/main_frame.h"
#include "app/window_rect.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"

#include <QToolBar>

namespace
{

// The key under a layout's profile name that holds its state.
constexpr const char* kStateKey = "State";

// The bars of the default arrangements, in the order of the table below.
constexpr std::array<int, 7> kLayoutBars = {IDR_NAVIGATOR,        IDR_MAINFRAME,
                                            IDR_ORVANTA_TOOLBAR,  IDR_TEXT_CONTROLLERS,
                                            IDR_IMAGE_TOOLBAR,    IDR_MINI_CONSOLE,
                                            IDR_PRINT_PREVIEW};
// Which bars each layout shows when it was never recorded.
constexpr bool kDefaultVisible[kLayoutCount][kLayoutBars.size()] = {
    {true, true, true, false, false, true, false},    // no document
    {true, true, true, true, false, true, false},     // score
    {true, true, true, false, false, true, false},    // MIDI
    {false, true, false, false, true, false, false},  // image
    {false, false, false, false, false, false, true}, // print preview
};

// The strings step by two so that names and flags interleave: layout 2 (MIDI) has its profile name
// under 1014 and its flag under 1015.
std::string_view profileOf(int layout)
{
    return platform::LoadString(IDS_LAYOUT_PROFILE_FIRST + 2 * layout);
}

int validFlagOf(int layout)
{
    return IDS_LAYOUT_PROFILE_FIRST + 2 * layout + 1;
}

} // namespace

// A record becomes valid only when its flag is set and its state is in the profile. Otherwise it
// stays empty, and applyLayout takes the default table for it.
void CMainFrame::loadLayouts()
{
    for (int n = 0; n < kLayoutCount; ++n) {
        LayoutRecord& record = m_aLayouts[static_cast<std::size_t>(n)];
        // Cleared first, so that both early exits below leave an invalid record and nothing of an
        // earlier load.
        record = {};
        if (platform::GetSettingInt(validFlagOf(n)) == 0)
            continue;
        const auto stored = platform::GetProfileBinary(profileOf(n), kStateKey);
        if (!stored)
            continue;
        record.bValid = true;
        // QByteArray copies the bytes here, so the record outlives `stored`.
        record.state = QByteArray(reinterpret_cast<const char*>(stored->data()),
                                  static_cast<qsizetype>(stored->size()));
    }
}

// The current arrangement is recorded first, because the user may have moved bars since the last
// switch. For an invalid record only the flag 0 is written; loadLayouts then ignores whatever
// state lies under its name.
void CMainFrame::saveLayouts()
{
    recordLayout();
    for (int n = 0; n < kLayoutCount; ++n) {
        const LayoutRecord& record = m_aLayouts[static_cast<std::size_t>(n)];
        platform::WriteSettingInt(validFlagOf(n), record.bValid ? 1 : 0);
        if (record.bValid)
            platform::WriteProfileBinary(profileOf(n), kStateKey, record.state.constData(),
                                         static_cast<std::size_t>(record.state.size()));
    }
}

void CMainFrame::recordLayout()
{
    // The index is -1 before the first switch and for a moment in resetToolsAndPalettes. Nothing
    // is recorded then.
    if (m_nCurrentLayout < 0 || m_nCurrentLayout >= kLayoutCount)
        return;
    LayoutRecord& record = m_aLayouts[static_cast<std::size_t>(m_nCurrentLayout)];
    record.bValid = true;
    record.state = saveState();
}

// restoreState answers false for data it does not accept, so an unusable recorded state ends in
// the default table just as a missing one does.
void CMainFrame::applyLayout(int layout)
{
    const LayoutRecord& record = m_aLayouts[static_cast<std::size_t>(layout)];
    if (!record.bValid || !restoreState(record.state))
        applyDefaultLayout(layout);
}

// Sets only which bars are visible; their places stay as they are. The result is recorded under
// m_nCurrentLayout, not under `layout`, so callers must make the layout current first.
void CMainFrame::applyDefaultLayout(int layout)
{
    for (std::size_t i = 0; i < kLayoutBars.size(); ++i) {
        if (QToolBar* bar = GetControlBar(kLayoutBars[i]); bar != nullptr)
            bar->setVisible(kDefaultVisible[layout][i]);
    }
    recordLayout();
}

void CMainFrame::SetBarLayout(int layout, bool force)
{
    // With the preview (4) current, ActivateDocType(1) asks for 1 without force and is ignored,
    // while a request for 2 goes through.
    if (layout == m_nCurrentLayout ||
        (m_nCurrentLayout == kLayoutPreview && layout == kLayoutScore && !force))
        return;
    // The old arrangement must be recorded before the index changes, or it would land in the new
    // layout's record.
    recordLayout();
    if (layout < 0 || layout >= kLayoutCount)
        return;
    m_nCurrentLayout = layout;
    applyLayout(layout);
    // A recorded image layout may have this bar hidden; entering the layout shows it again.
    if (layout == kLayoutImage)
        GetControlBar(IDR_IMAGE_TOOLBAR)->setVisible(true);
    RequestCommandUpdate();
}

// Kinds and layouts are numbered differently: kind 4 is layout 3. Since force is false, activating
// a score view cannot end a print preview.
void CMainFrame::ActivateDocType(int kind)
{
    switch (kind) {
    case 1:
        SetBarLayout(kLayoutScore, false);
        break;
    case 2:
        SetBarLayout(kLayoutMidi, false);
        break;
    case 4:
        SetBarLayout(kLayoutImage, false);
        break;
    default:
        break;
    }
}

// Documents without views do not count as open. The switch is made here directly, so
// SetBarLayout's preview rule does not apply.
void CMainFrame::onLastViewClosed()
{
    for (const CDocTemplate* docTemplate : m_aTemplates) {
        for (const auto& document : docTemplate->GetDocuments()) {
            if (!document->GetViews().empty())
                return;
        }
    }
    if (m_nCurrentLayout == kLayoutNone)
        return;
    recordLayout();
    m_nCurrentLayout = kLayoutNone;
    applyLayout(kLayoutNone);
}

void CMainFrame::resetPalettes()
{
    PaletteBars().ForgetRemembered();
    // Leaves a maximised or minimised state first, so that the move applies to the normal window.
    showNormal();
    const QRect work = GetDesktopWorkArea();
    move(work.left() + kFrameLeftInset, work.top());
    // Looks at the first template only, so the order given to SetTemplates matters.
    const bool scoresOpen = !m_aTemplates.empty() && !m_aTemplates.front()->GetDocuments().empty();
    if (scoresOpen)
        PaletteBars().ResetPlaces(work);
}

void CMainFrame::resetToolsAndPalettes()
{
    resetPalettes();
    if (const auto stored =
            platform::GetProfileBinary(platform::LoadString(IDS_DEFAULT_TOOLBAR_PROFILE), kStateKey))
        restoreState(QByteArray(reinterpret_cast<const char*>(stored->data()),
                                static_cast<qsizetype>(stored->size())));
    for (LayoutRecord& record : m_aLayouts)
        record.bValid = false;
    // With -1 as the current layout, SetBarLayout neither takes the request as already met nor
    // records the present bars into a record just made invalid. For layout 1 it therefore applies
    // the score row of the default table and records that.
    const int current = m_nCurrentLayout;
    m_nCurrentLayout = -1;
    SetBarLayout(current, false);
}
