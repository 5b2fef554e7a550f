#pragma once
// The one-record symbols of one stave: dynamic marks ("dyns"), tempo words
// ("temp") and repeat signs ("repe"), inserted at or changed under a page
// point in cursor 0's stave of the score version `context`, each followed by
// the MIDI refresh it needs. Results are the record's offset, -1 for failure
// (nothing changed). Deleting them is DeleteDynamicsAt, DeleteTempoAt and
// DeleteRepeatAt (stave_walks.h).

#include "store/srect.h"

// The repeat sign that fills a measure alone; its measure must hold no chord.
inline constexpr int kMeasureRepeatKind = 10;

int InsertDynamicsAt(ScoreContext* context, SPoint page, int markCode);
int SetDynamicsAt(ScoreContext* context, SPoint page, int markCode);
int InsertTempoAt(ScoreContext* context, SPoint page, int wordCode);
int SetTempoAt(ScoreContext* context, SPoint page, int wordCode);
int InsertRepeatAt(ScoreContext* context, SPoint page, int kind);
int SetRepeatAt(ScoreContext* context, SPoint page, int kind);
