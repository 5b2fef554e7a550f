#pragma once
// The recognition of a page list into one new score part of a score: every
// page with an image recognised in turn, a slanted page turned and tried
// once more, a failed page reported; the undo journal and the automatic
// MIDI refresh off for the run.

struct ScoreHeader;
struct RecognitionSettings;
class IRecognitionHost;
class ISignRecognizer;

// Recognises the pages `host` walks into a new score part inserted after
// the score part selected at cursor 0 of the header's active version,
// named "Part: " and the first entry's path (or the text of a first entry
// without an image). Returns the number of pages recognised; -1 when none
// was, or the user cancelled (the progress dialog, or Cancel on "Recognition
// failed for this page"), the new score part then deleted when it holds no
// page; 0 without an active version. Each recognised page's format is
// brought to the job's paper size; at the end the parts are named and the
// empty measures filled, cursors 0 and 1 on the new part's first stave.
// However it ends, the undo journal and the MIDI refresh are switched back
// on and the progress display is closed. Every page is recognised with
// `settings`, its signs by `signs` (RecognizePage).
int RecognizeFiles(ScoreHeader* header, IRecognitionHost& host, const RecognitionSettings& settings,
                   ISignRecognizer& signs);

// The same with the program's sign recognition (CSignRecognizer), made for
// the run.
int RecognizeFiles(ScoreHeader* header, IRecognitionHost& host, const RecognitionSettings& settings);
