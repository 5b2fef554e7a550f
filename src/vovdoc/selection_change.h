#pragma once
// What a Delete, Cut or Paste of the selection changed, which tells the views
// how much to redraw: the marked records of staves (their area), or whole
// systems or a whole score part (everything). The values are the ones the
// commands have always answered with.

enum SelectionChange : int {
    kDeletedNothing = 0,
    kDeletedStaffContent = 1,
    kDeletedSystems = 3,
    kDeletedScorePart = 5,
};

// True when the change reaches beyond the marked records, so that every view
// is drawn again whole.
inline constexpr bool ChangesWholeSystems(SelectionChange change)
{
    return change == kDeletedSystems || change == kDeletedScorePart;
}
