#pragma once
// The one-record symbols of one stave: dynamic marks ("dyns"), tempo words
// ("temp") and repeat signs ("repe"), inserted at or changed under a page
// point in cursor 0's stave of the current score's version, each followed by
// the MIDI refresh it needs. Results are the record's offset, -1 for failure
// (nothing changed). Deleting them is DeleteDynamicsAt, DeleteTempoAt and
// DeleteRepeatAt (stave_walks.h).

#include "store/srect.h"

// The repeat sign that fills a measure alone; its measure must hold no chord.
inline constexpr int kMeasureRepeatKind = 10;

int InsertDynamicsAt(SPoint page, int markCode);
int SetDynamicsAt(SPoint page, int markCode);
int InsertTempoAt(SPoint page, int wordCode);
int SetTempoAt(SPoint page, int wordCode);
int InsertRepeatAt(SPoint page, int kind);
int SetRepeatAt(SPoint page, int kind);
