#pragma once
// Properties applied to every object of a kind in the whole score, for the
// Properties mode's "apply to all": each walks every stave of every system,
// page and score part through cursor 0 (put back at the end) and writes the
// new values into the matching objects. A two-part symbol's end is the
// first later end part of the same stave with the start's id; a start
// whose end lies elsewhere (a system break) is left as it is, and the
// starts after it are still visited. The caller brackets a call with a
// whole-score undoable edit. Each returns 0.

#include <functional>

class CScore;

// Hairpins ("dyna"/"dyn-") whose start's bit 0 of its value equals `flag`:
// start playback byte a, end b.
int SetAllHairpins(CScore& score, int a, int b, int flag);
// Crescendo texts ("cres"/"cre^") whose variant's bit 0 equals `flag`:
// start table value a, end b, each cut to 8 bits.
int SetAllCrescTexts(CScore& score, int a, int b, int flag);
// Accelerando texts ("acct"/"acc^") whose variant's bit 3 equals `flag`.
int SetAllAccelTexts(CScore& score, int a, int b, int flag);
// Ritardando texts ("ritt"/"rit^"), all of them.
int SetAllRitTexts(CScore& score, int a, int b);
// Trills ("tril"): playback byte.
int SetAllTrills(CScore& score, int a);
// Tempo words ("temp") of the word `kind`: the 32-bit tempo.
int SetAllTempoTexts(CScore& score, int value, int kind);
// Dynamics ("dyns") of the mark `kind`: the velocity.
int SetAllDynamics(CScore& score, int value, int kind);
// Arpeggios ("arpg"): the default byte.
int SetAllArpeggios(CScore& score, int value);
// Slurs ("slur"/"slu-"): both playback bytes, the value as it stands when
// `plain`, else with bit 7 set.
int SetAllSlurs(CScore& score, int value, bool plain);

struct StemRecord;
// Every "stem" record of the score, with `visit`.
int ForEveryStem(CScore& score, const std::function<void(StemRecord&)>& visit);
