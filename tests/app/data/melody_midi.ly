% LilyPond's own MIDI file of the melody page (tests/images/data/melody.ly,
% found with -I): the page's top-level music becomes a score with MIDI
% output only, so the file holds the notes LilyPond engraved on the page.
\version "2.24.0"
#(define toplevel-music-handler
   (lambda (music)
     (let ((score (scorify-music music)))
       (ly:score-add-output-def! score $defaultmidi)
       (collect-scores-for-book score))))
\include "melody.ly"
