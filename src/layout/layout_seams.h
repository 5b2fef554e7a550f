#pragma once
// What the placement kernel asks of the editing operations that it does not
// do itself: room after a placed sign, the chord part under a point, the
// edge barlines and clefs of a new system, and the tie partner inside a
// stave. The program
// installs the operations once they exist; without them nothing more is
// done and the lookups find nothing.

#include "platform/rect.h"
#include "platform/service_slot.h"

class IScoreHost;
struct StemWalk;

class ILayoutSeams
{
public:
    virtual ~ILayoutSeams() = default;
    // After a sign at cursor 0's record `offset` was placed: when its box now
    // reaches the chord or barline that follows, the measure is stretched.
    virtual void MakeRoomForSign(IScoreHost& /*score*/, int /*offset*/) {}
    // The chord or grace chord part under the page point in cursor 0's stave
    // (its box grown vertically); negative when none.
    virtual int PickChordNoteAt(IScoreHost& /*score*/, SPoint /*page*/, int /*flags*/)
    {
        return -1;
    }
    // The partner of a tied note within the note walk's own stave; 1 when
    // the candidate walk was left on it.
    virtual int FindTiePartner(IScoreHost& /*score*/, StemWalk& /*note*/, StemWalk& /*candidate*/)
    {
        return 0;
    }
    // The edge barlines of cursor 0's system, and the clefs and keys of
    // template `number` at its start.
    virtual void InsertEdgeBarlines(IScoreHost& /*score*/) {}
    virtual void InsertDefaultClefs(IScoreHost& /*score*/, int /*number*/) {}
};

// Installs the operations (not owned; null restores the defaults) and
// returns the previous ones.
ILayoutSeams* SetLayoutSeams(ILayoutSeams* seams);
// The installed operations, or the defaults.
ILayoutSeams& GetLayoutSeams();
platform::CServiceSlot<ILayoutSeams*>& LayoutSeamsSlot();
