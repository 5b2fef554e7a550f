#pragma once
// The measure-start scan: the three bands of a measure split into columns
// of ink, merged in x order into work list 0 and cut there into candidate
// boxes (x, width, height, middle y), which the key-change search reads
// when a barline brings a new key.

#include "recognition/pages/key_signatures/sign_records.h"

class CRecognitionPage;
struct MeasureBands;

// Splits each band (above, staff, below) into columns of ink: the band's
// column projection (list 4), less the chord diagrams of list 6, cut at a
// threshold into column items (x, width, largest count, band middle y)
// appended as a new batch of list 1, 2 or 3; merges the three batches into
// list 0 and cuts the merged columns into boxes (ScanColumns). Returns 0,
// with every list as it was, when the above band is empty, else 1.
int ScanMeasureBands(const CRecognitionPage& page, const StaffRowSet& rows,
                     const SignWorkBuffers& lists, const MeasureBands& bands);

// Cuts the merged columns of list 0 (its last batch) into candidate boxes:
// each column is widened over the union of the above and below bands'
// projection (less lists 6 and 7) where it stays at or above the threshold,
// overlapping columns are joined, and each column's rows are cut into runs
// of ink, each taller than half a spacing (rounded up) becoming a box in
// the column's place. Returns 1.
int ScanColumns(const CRecognitionPage& page, const StaffRowSet& rows, const SignWorkBuffers& lists,
                const MeasureBands& bands);
