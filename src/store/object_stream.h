#pragma once
// Object streams: iterating, searching and editing the records of the stave
// selected in a cursor.
//
// Every operation takes the ScoreContext and a cursor number and works on the
// cursor's selected stave; below level 256 it fails with null, 0 or -1 as
// stated. Offsets are from the start of the stream; -1 means none.
//
// Cursors stay on their records: when space is opened or closed in a stave,
// or the stave's block grows, every cursor of every open score that holds
// offsets into that stave is moved with its records.

#include "store/score_tree.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <type_traits>

// ---- Iteration ------------------------------------------------------------------

// The iteration's stepping over a stream's bytes, for walks that must visit
// exactly the records the cursor's iteration visits without its per-step
// costs: the first offset from `offset` on (up to the stave-end object at
// `last`) where a record of a known tag begins, -1 when none.
int NextKnownRecord(const std::uint8_t* stream, int used, int last, int offset);
// The record the iteration steps to from the one at `offset`: past its size
// (at least one byte), then byte by byte to the next known tag; -1 from the
// stave-end object or past it.
int NextRecordOffset(const std::uint8_t* stream, int used, int last, int offset);

std::uint8_t* FirstObject(ScoreContext* context, int cursor);
// Steps to the next object with a known tag; null at the stave-end object.
std::uint8_t* NextObject(ScoreContext* context, int cursor);
// As NextObject, stepping over a whole chord group when a chord is current;
// records the new object as the current chord.
std::uint8_t* NextChord(ScoreContext* context, int cursor);
std::uint8_t* GetCurrentObject(ScoreContext* context, int cursor);
std::uint8_t* GetObjectStream(ScoreContext* context, int cursor);
int GoToObject(ScoreContext* context, int cursor, int offset);
int NextObjectOffset(ScoreContext* context, int cursor);
// NextObjectOffset called again and again, the stave looked up once: calls
// stop(visit, stream, offset) at each record the iteration steps to until
// stop answers true, and returns that record's offset with the cursor on
// it; -1 when the stave-end object is passed, the cursor then left as
// NextObjectOffset leaves it. `stop` must not change the stave.
int NextObjectOffsetWhere(ScoreContext* context, int cursor, void* visit,
                          bool (*stop)(void* visit, const std::uint8_t* stream, int offset));
// The same with stop(stream, offset) any callable.
template <typename Stop> int NextObjectOffsetWhere(ScoreContext* context, int cursor, Stop&& stop)
{
    using Visit = std::remove_reference_t<Stop>;
    return NextObjectOffsetWhere(context, cursor, static_cast<void*>(&stop),
                                 [](void* visit, const std::uint8_t* stream, int offset) -> bool {
                                     return (*static_cast<Visit*>(visit))(stream, offset);
                                 });
}
int NextChordOffset(ScoreContext* context, int cursor);
int GetObjectOffset(ScoreContext* context, int cursor);
int GetCurrentChord(ScoreContext* context, int cursor);
int GetCurrentStem(ScoreContext* context, int cursor);
int GetCurrentNote(ScoreContext* context, int cursor);
int SetChordStemNote(ScoreContext* context, int cursor, int chord, int stem, int note);
// Writes the whole iteration slot of the cursor's stave: previous chord,
// chord, stem, note, previous object and the current object at `offset`. 0
// below level 256, else 1.
int SetStaveIterator(ScoreContext* context, int cursor, int prevChord, int chord, int stem,
                     int note, int prevObject, int offset);
int FindChordOfStem(ScoreContext* context, int cursor, int offset);
int FindNearestObject(ScoreContext* context, int cursor, int offset);

// ---- Positions and searches by x --------------------------------------------------

// Anchor x (box left + anchor dx); -1 for "~" and "^" records.
int GetObjectX(const void* object);
// As GetObjectX; for a "^" record its start record's left plus its distance.
int GetObjectXAt(ScoreContext* context, int cursor, int offset);
// Box left of the first record whose tag starts with the same three
// characters as `tag` and whose id at 16 is `id`; -1 when none.
int FindSpanStartLeft(std::uint8_t* staveBlock, const char* tag, int id);
// x in stave coordinates.
std::uint8_t* SeekObjectAtX(ScoreContext* context, int cursor, int x);
std::uint8_t* SeekChordNearX(ScoreContext* context, int cursor, int x);
// x in page coordinates; the offset of the chord group whose box holds it, 0
// when none.
int FindChordAtX(ScoreContext* context, int cursor, int x);

// ---- Sizes ----------------------------------------------------------------------

int GetObjectSize(const void* object);
// A chord's whole group; any other record's size byte.
int GetObjectLength(const void* object);

// ---- Space and records ------------------------------------------------------------

// Opens n zeroed bytes at the current object, growing the block as often as
// needed. Returns the current object's (unchanged) address; null when the
// block cannot hold them or the current object is the stave-begin object.
std::uint8_t* InsertObjectSpace(ScoreContext* context, int cursor, int n);
// Removes n bytes at the current object. Refused (0) inside the stave-begin
// object, past the stave-end object, or for n <= 0.
std::uint8_t* DeleteObjectSpace(ScoreContext* context, int cursor, int n);
// Enlarges the selected stave's block by 1024 bytes; returns the new size, 0
// on failure.
int GrowStave(ScoreContext* context, int cursor);
// Opens `bytes` zeroed bytes at the current object and stamps row `type`.
std::uint8_t* NewObject(ScoreContext* context, int cursor, int bytes, int type);
// Moves the text table from the end of the old size to the end of the new.
void MoveTrailer(std::uint8_t* block, int oldSize, int newSize, int tableLength);
