#pragma once
// Walking every record of a version without moving its cursors.

#include "store/score_tree.h"

#include <cstdint>
#include <functional>

// Calls `visit` with the handle of every stave of the version, in score order.
void ForEachStaveHandle(ScoreContext& context, const std::function<void(HBLOCK stave)>& visit);

// Calls `visit` with every stave block of the version, in score order.
void ForEachStaveBlock(ScoreContext& context,
                       const std::function<void(std::uint8_t* block)>& visit);

// Calls `visit` with every record of a known kind in one stave block, in
// order.
void ForEachRecordInBlock(std::uint8_t* block, const std::function<void(std::uint8_t* record)>& visit);

// Calls `visit` with every record of a known kind in every stave, in order.
void ForEachStaveRecord(ScoreContext& context,
                        const std::function<void(const std::uint8_t* record)>& visit);
