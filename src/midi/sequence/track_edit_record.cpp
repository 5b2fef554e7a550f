/*
 * The flag picks whether the recorded slot's track is deleted or created, and turns over only
 * after that call.
 */
#include "midi/sequence/track_edit_record.h"

#include "midi/sequence/midi_context.h"

int CTrackEditRecord::UndoCustom(CMidiContext& ctx, CMidiEditCommand& /*record*/)
{
    CMidiSequence& sequence = ctx.GetSequence();
    if (m_bCreated)
        sequence.DeleteTrack(ctx, m_nSlot, true, false);
    else
        sequence.CreateTrack(ctx, false, m_nSlot, true, false);
    m_bCreated = !m_bCreated;
    return 1;
}
