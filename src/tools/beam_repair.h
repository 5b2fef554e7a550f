#pragma once
// The beams of cursor 0's stave after an edit: a stem whose beam record
// continues a group that no longer starts before it is unbeamed, and the
// chord of a stem left alone in its beam group is laid out again.

class CScore;

void RepairBeams(CScore& score);
