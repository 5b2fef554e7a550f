#pragma once
// The band components of a page's first staff: a line of ink clear of the
// staff (text or signs) in the band below it (or above it), cut into
// components; each that is not a note on ledger lines becomes a candidate
// rectangle of work list 3.

#include "recognition/pages/key_signatures/sign_records.h"

class CRecognitionPage;
struct MeasureBands;

inline constexpr int kBandAbove = 0;
inline constexpr int kBandBelow = 1;

// Scans the band `which` (kBandBelow or kBandAbove) of `bands` for the first
// line of ink clear of the staff of `rows` and adds its components to list 3
// (sorted, AddSortedRect): those at least two staff heights wide, and the
// narrower ones IsLedgerNote does not take for notes. Lists 4 and 5 are
// scratch. Returns 0.
int ScanBandComponents(const CRecognitionPage& page, int which, const MeasureBands& bands,
                       const StaffRowSet& rows, const SignWorkBuffers& lists);
