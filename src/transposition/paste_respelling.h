#pragma once
// Notes pasted into a stave of another clef or key keep their sound: the
// marked stems' notes are spelled again in the clef and key in force where
// they now stand.

#include <cstdint>

class CScore;

struct PasteRespelling {
    int nSourceClef = 1;
    int nSourceKey = 0;
    // Off: every clef of the stave is taken as the clef the notes were
    // written in as well.
    bool bRespell = true;
    // On: key signatures of the stave do not change the source key.
    bool bKeepSourceKey = false;
    // Positive: how far (in staff positions, half above and below the
    // staff) a note may stand before it is moved an octave towards the
    // staff; 0 never moves it.
    int nRange = 0;
    bool bAdjustStems = false;
};

// Walks cursor 0's stave and spells the notes of its marked stems from the
// source clef and key into those of the stave, moving their ties with them
// and laying each chord out again; then turns the marked stems when asked.
// The number of notes changed.
int RespellPastedNotes(CScore& score, const PasteRespelling& paste);

// Spells an absolute pitch (60 middle C) in the key: the pitch class by the
// key's spelling (sharps for keys of 0 or more, flats below), its step
// index and the accidental printed against the key signature (0 none).
struct KeySpelling {
    int nStep = 0;
    int nAlteration = 0;
    std::uint8_t bAccidental = 0;
};
KeySpelling SpellPitchInKey(int pitch, int key);
