/*
 * Finds a score's conversion state, taking the current score's active context when none is given,
 * and lowers the pending end-update flag for the span of a scope.
 */
#include "midi/conversion/conversion_state.h"

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "store/score_access.h"
#include "store/score_header.h"

ScoreContext* ResolveScoreContext(ScoreContext* context)
{
    if (context != nullptr)
        return context;
    ScoreHeader* header = GetCurrentScoreHeader();
    return header != nullptr ? GetActiveScoreContext(header) : nullptr;
}

CConversionStateOf::CConversionStateOf(ScoreContext* context)
{
    context = ResolveScoreContext(context);
    if (context != nullptr)
        m_pState = MidiLinkConversionState(FindHeaderOfVersion(context));
    // Leaves m_pState non-null even without a context or a linked state.
    if (m_pState == nullptr)
        m_pState = std::make_shared<ConversionState>();
}

CEndUpdateScope::CEndUpdateScope(ConversionState& state, ScoreHeader* header, ScoreContext* context)
    : m_State(state), m_pHeader(header), m_pContext(context), m_bWas(state.endUpdatePending)
{
    m_State.endUpdatePending = false;
}

CEndUpdateScope::~CEndUpdateScope()
{
    // Runs with the flag still down and restores it afterwards; a nested scope found it down and
    // so ends nothing.
    if (m_bWas)
        MidiLinkEndUpdate(m_pHeader, m_pContext);
    m_State.endUpdatePending = m_bWas;
}
