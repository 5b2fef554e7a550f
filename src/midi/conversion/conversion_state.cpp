#include "midi/conversion/conversion_state.h"

#include "midi/conversion/midi_bridge.h"

ConversionState& TheConversionState()
{
    static ConversionState state;
    return state;
}

CEndUpdateScope::CEndUpdateScope(ScoreHeader* header, ScoreContext* context)
    : m_pHeader(header), m_pContext(context), m_bWas(TheConversionState().endUpdatePending)
{
    TheConversionState().endUpdatePending = false;
}

CEndUpdateScope::~CEndUpdateScope()
{
    if (m_bWas)
        MidiLinkEndUpdate(m_pHeader, m_pContext);
    TheConversionState().endUpdatePending = m_bWas;
}
