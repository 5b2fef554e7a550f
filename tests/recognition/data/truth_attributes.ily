% Marks the grobs whose places the page truth reads from the SVG, with the
% facts LilyPond itself knows about them (clef glyph, key alterations, the
% script's glyph, the beam a stem belongs to, a note head's pitch and
% written value, a rest's written value).
\version "2.24.0"
#(set-default-paper-size "a4")
\paper { indent = 0 tagline = ##f }

#(define (truth-class name) (list (cons 'class name)))
#(define (clef-truth grob)
   (list (cons 'class "Clef") (cons 'data-glyph (ly:grob-property grob 'glyph-name))))
#(define (key-truth name)
   (lambda (grob)
     (let* ((alts (ly:grob-property grob 'alteration-alist))
            (sharps (length (filter (lambda (a) (> (cdr a) 0)) alts)))
            (flats (length (filter (lambda (a) (< (cdr a) 0)) alts))))
       (list (cons 'class name)
             (cons 'data-sharps (number->string sharps))
             (cons 'data-flats (number->string flats))))))
#(define (script-truth grob)
   (let ((stencil (ly:grob-property grob 'script-stencil)))
     (list (cons 'class "Script")
           (cons 'data-glyph (if (and (pair? stencil) (pair? (cdr stencil))) (cadr stencil) "")))))
% A beam and its stems share an id: the beam grob's address in this run.
#(define (beam-id grob) (number->string (object-address grob)))
#(define (stem-truth grob)
   (let ((beam (ly:grob-object grob 'beam)))
     (cons (cons 'class "Stem")
           (if (ly:grob? beam) (list (cons 'data-beam (beam-id beam))) '()))))
#(define (beam-truth grob) (list (cons 'class "Beam") (cons 'data-id (beam-id grob))))
% What the event that made a note head or rest wrote: the duration's log
% (0 a whole note, 2 a quarter) and dots, and a head's MIDI key.
#(define (value-truth name)
   (lambda (grob)
     (let* ((cause (event-cause grob))
            (duration (if (ly:stream-event? cause) (ly:event-property cause 'duration #f) #f))
            (pitch (if (ly:stream-event? cause) (ly:event-property cause 'pitch #f) #f)))
       (append (list (cons 'class name))
               (if (ly:duration? duration)
                   (list (cons 'data-log (number->string (ly:duration-log duration)))
                         (cons 'data-dots (number->string (ly:duration-dot-count duration))))
                   '())
               (if (and (ly:pitch? pitch) (string=? name "NoteHead"))
                   (list (cons 'data-midi (number->string (+ 60 (ly:pitch-semitones pitch)))))
                   '())))))

\layout {
  \context { \Staff
    \override StaffSymbol.output-attributes = #(truth-class "StaffSymbol")
    \override BarLine.output-attributes = #(truth-class "BarLine")
    \override Clef.output-attributes = #clef-truth
    \override KeySignature.output-attributes = #(key-truth "KeySignature")
    \override KeyCancellation.output-attributes = #(key-truth "KeyCancellation")
  }
  \context { \Score
    \override SpanBar.output-attributes = #(truth-class "SpanBar")
    \override SystemStartBar.output-attributes = #(truth-class "SystemStartBar")
    \override SystemStartBrace.output-attributes = #(truth-class "SystemStartBrace")
    \override SystemStartBracket.output-attributes = #(truth-class "SystemStartBracket")
    % The symbols of a page, wherever they are made.
    \override NoteHead.output-attributes = #(value-truth "NoteHead")
    \override Stem.output-attributes = #stem-truth
    \override Beam.output-attributes = #beam-truth
    \override Flag.output-attributes = #(truth-class "Flag")
    \override Dots.output-attributes = #(truth-class "Dots")
    \override Rest.output-attributes = #(value-truth "Rest")
    \override Accidental.output-attributes = #(truth-class "Accidental")
    \override Script.output-attributes = #script-truth
    \override TimeSignature.output-attributes = #(truth-class "TimeSignature")
    \override DynamicText.output-attributes = #(truth-class "DynamicText")
    \override LyricText.output-attributes = #(truth-class "LyricText")
    \override Hairpin.output-attributes = #(truth-class "Hairpin")
    \override Slur.output-attributes = #(truth-class "Slur")
    \override Tie.output-attributes = #(truth-class "Tie")
    \override TupletBracket.output-attributes = #(truth-class "TupletBracket")
    \override TupletNumber.output-attributes = #(truth-class "TupletNumber")
    \override VoltaBracket.output-attributes = #(truth-class "VoltaBracket")
    \override Arpeggio.output-attributes = #(truth-class "Arpeggio")
    \override SustainPedal.output-attributes = #(truth-class "SustainPedal")
  }
}
