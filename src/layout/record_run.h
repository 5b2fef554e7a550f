#pragma once
// Moving a run of records to another place in their stave's stream.

class IScoreHost;

// Moves the `count` records that start at offset `from` of the row's stave
// in front of the record at offset `to` (the stave-end record's offset is the
// stream's end), everything else keeping its order: the run and the records
// between it and `to` exchange places. The stream keeps its size, and every
// cursor of every open score stays on the record it named. 1 on success
// (also when the run already stands there); 0 when count, from or to is not
// positive, a position is not a record of the stream, or `to` lies inside
// the run.
int MoveRecordRun(IScoreHost& score, int row, int from, int to, int count);
