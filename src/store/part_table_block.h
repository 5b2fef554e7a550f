#pragma once
// A part table held apart from the score tree: the master staff table with its
// 36 part entries and 36 MIDI rows, in the byte layout they have in a score
// part. Dialogs edit such a copy and write it back whole.
//
//   offset size  field
//   0      440   master SystemStaffTable; entry n describes part n
//   440    5256  36 PartEntry records of 146 bytes
//   5696   1440  36 MIDI rows of four VoiceMidi records (10 bytes each)

#include "store/score_tree.h"

#include <cstddef>

struct PartTableBlock {
    SystemStaffTable m_Master;
    PartEntry m_aParts[kMaxParts];
    VoiceMidi m_aMidi[kMaxParts][kVoicesPerPart];
};
static_assert(sizeof(PartTableBlock) == 7136);
static_assert(offsetof(PartTableBlock, m_aParts) == 440);
static_assert(offsetof(PartTableBlock, m_aMidi) == 5696);
