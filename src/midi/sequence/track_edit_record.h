#pragma once
// CTrackEditRecord: the undo record of a track's creation or deletion. Its
// undo toggles: a created track is deleted, a deleted one is made again
// (empty; the undo of the event deletions recorded with it brings its events
// back), and the flag turns over, so that the same record serves redo.

#include "midi/sequence/midi_copyable.h"
#include "midi/sequence/midi_object.h"

class CTrackEditRecord : public CMidiCopyable<CTrackEditRecord, CMidiObject>
{
public:
    CTrackEditRecord(bool created, int slot) : m_bCreated(created), m_nSlot(slot) {}

    int UndoCustom(CMidiContext& ctx, CMidiEditCommand& record) override;

    bool IsCreated() const { return m_bCreated; }
    int GetSlot() const { return m_nSlot; }

private:
    bool m_bCreated;
    int m_nSlot;
};
