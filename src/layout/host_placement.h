#pragma once
// The symbol placement as every score host reaches it (store/score_host.h):
// tempo marks, chord diagrams, marks, key and time signatures, ties and beam
// groups placed by this library, records sorted into their row's order, and
// the glissando passes the editing operations ask for.
// Start-up installs it; CScorePlacementScope installs it for a scope.

#include "store/score_host.h"

// The placement object of this library; it lives for the whole program.
IScorePlacement& LayoutScorePlacement();

// Installs LayoutScorePlacement while it lives and puts back what was there.
class CScorePlacementScope
{
public:
    CScorePlacementScope();
    ~CScorePlacementScope();
    CScorePlacementScope(const CScorePlacementScope&) = delete;
    CScorePlacementScope& operator=(const CScorePlacementScope&) = delete;

private:
    IScorePlacement* m_pPrevious;
};
