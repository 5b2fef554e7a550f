#pragma once
// Arpeggios that run through several staves of a system: one "arpg" record
// per stave with a common id, joined pair by pair.

class CScore;

// Joins the arpeggio records of neighbouring staves of the system selected
// at cursor 0 that share an id: both take the pair of staves they span and a
// common horizontal extent, the upper one's box reaching down to the lower
// one's bottom and the lower one's up to the upper one's top. With three
// staves the middle record keeps the pair it makes with the stave below.
// Cursor 0's position and current object are put back; the work cursor
// holds the stave above while a pair is joined. Returns 1.
int LinkArpeggios(CScore& score);

// The stream offset of the first arpeggio record with `id` in stave `stave`
// of the system selected at cursor 0; -1 when the stave is not one of the
// system's or none matches. Cursor 0's position and current object are put
// back.
int FindArpeggioById(CScore& score, int id, int stave);
