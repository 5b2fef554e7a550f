#pragma once
// The time-signature word of a "tmsg" record: byte 19 (the denominator) in
// the high byte, byte 18 (the numerator) in the low byte.

// 4 in the high byte and 2 in the low four bits: a score recognised in such a
// time has its tempo halved.
bool IsFourTwoTime(int timeSignature);
