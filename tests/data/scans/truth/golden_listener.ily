% Reports what LilyPond makes of a transcribed page, for golden_notes.py:
% one tab-separated record a line in OUTPUT.golden-events, where OUTPUT is
% the name LilyPond writes the page under. Included before the page's own
% source, so its engravers sit in every Staff, Voice and the Score.
%
%   staff   STAFF ID                     a staff, numbered in the order made
%   clef    STAFF MOMENT GLYPH POSITION TRANSPOSITION
%   key     STAFF MOMENT ALTERATIONS...  each "STEP:ALTER" (alter in semitones)
%   time    STAFF MOMENT NUMERATOR DENOMINATOR STYLE
%   timesig STAFF MOMENT PRINTED         a time signature grob made here
%   bar     STAFF MOMENT GLYPH           a barline grob made here
%   note    STAFF VOICE MOMENT GRACE STEP ALTER OCTAVE LOG DOTS SCALE TIE
%   rest    STAFF VOICE MOMENT GRACE LOG DOTS SCALE
%   mrest   STAFF VOICE MOMENT LENGTH    a whole-measure rest (R)
%   break   MOMENT                       a forced line break
%   end     MOMENT                       the score's last moment
%
% Moments are exact fractions of a whole note ("3/8"); GRACE is the grace
% part of the moment (negative before the main note, "0/1" outside grace
% music). STEP is 0 (C) to 6 (B), ALTER in semitones, OCTAVE scientific
% (middle C is 4), LOG 0 for a whole note, 1 a half ...; SCALE the tuplet
% factor of the written duration ("2/3" for a triplet note); TIE 1 when the
% note is tied to the next one.
\version "2.24.0"

#(define golden-port #f)
#(define (golden-field value)
   (cond ((string? value) value)
         ((symbol? value) (symbol->string value))
         ((and (integer? value) (exact? value)) (number->string value))
         ((and (rational? value) (exact? value))
          (format #f "~a/~a" (numerator value) (denominator value)))
         (else (format #f "~a" value))))
#(define (golden-out . fields)
   (if (not golden-port)
       (set! golden-port
             (open-file (string-append (ly:parser-output-name) ".golden-events") "w")))
   (display (string-join (map golden-field fields) "\t") golden-port)
   (newline golden-port)
   (force-output golden-port))

#(define (golden-main moment)
   (/ (ly:moment-main-numerator moment) (ly:moment-main-denominator moment)))
#(define (golden-grace moment)
   (/ (ly:moment-grace-numerator moment) (ly:moment-grace-denominator moment)))
#(define (golden-now context) (golden-main (ly:context-current-moment context)))
#(define (golden-grace-now context) (golden-grace (ly:context-current-moment context)))

% Staves by the order LilyPond makes them, which is the order of the source.
#(define golden-staff-count 0)
#(define golden-staff-numbers (make-hash-table))
#(define (golden-staff-of context)
   (let ((staff (ly:context-find context 'Staff)))
     (or (and staff (hashq-ref golden-staff-numbers staff)) 0)))

#(define (golden-key-fields alterations)
   (map (lambda (entry)
          (if (pair? (car entry))
              ;; An alteration bound to one octave: (octave . step) . alter.
              (format #f "~a:~a" (cdar entry) (golden-field (* 2 (cdr entry))))
              (format #f "~a:~a" (car entry) (golden-field (* 2 (cdr entry))))))
        alterations))

#(define (golden-staff-engraver context)
   (let ((number #f) (clef #f) (key #f) (time #f))
     (make-engraver
      ((initialize engraver)
       (set! golden-staff-count (1+ golden-staff-count))
       (set! number golden-staff-count)
       (hashq-set! golden-staff-numbers context number)
       (golden-out "staff" number (ly:context-id context)))
      (acknowledgers
       ((bar-line-interface engraver grob source-engraver)
        (golden-out "bar" number (golden-now context)
                    (let ((glyph (ly:grob-property grob 'glyph)))
                      (if (string? glyph) (if (string-null? glyph) "-" glyph) "-"))))
       ((time-signature-interface engraver grob source-engraver)
        (golden-out "timesig" number (golden-now context)
                    (if (ly:grob-property-data grob 'stencil) 1 0))))
      ((stop-translation-timestep engraver)
       (let ((now-clef (list (ly:context-property context 'clefGlyph)
                             (ly:context-property context 'clefPosition)
                             (ly:context-property context 'clefTransposition)))
             (now-key (ly:context-property context 'keyAlterations))
             (now-time (list (ly:context-property context 'timeSignatureFraction)
                             (assq-ref (ly:context-grob-definition context 'TimeSignature)
                                       'style))))
         (if (not (equal? now-clef clef))
             (begin
              (set! clef now-clef)
              (golden-out "clef" number (golden-now context)
                          (car now-clef) (cadr now-clef) (caddr now-clef))))
         (if (not (equal? now-key key))
             (begin
              (set! key now-key)
              (apply golden-out "key" number (golden-now context)
                     (golden-key-fields now-key))))
         (if (not (equal? now-time time))
             (begin
              (set! time now-time)
              (golden-out "time" number (golden-now context)
                          (car (car now-time)) (cdr (car now-time))
                          (or (cadr now-time) "default")))))))))

#(define (golden-duration-fields duration)
   (list (ly:duration-log duration) (ly:duration-dot-count duration)
         (ly:duration-scale duration)))

#(define (golden-tied? event)
   (any (lambda (a) (memq 'tie-event (ly:event-property a 'class)))
        (ly:event-property event 'articulations '())))

% Notes wait for the end of their time step: a tie may be heard after them.
#(define (golden-voice-engraver context)
   (let ((notes '()) (tied #f))
     (define (voice) (let ((id (ly:context-id context))) (if (string-null? id) "-" id)))
     (make-engraver
      (listeners
       ((note-event engraver event)
        (set! notes (cons event notes)))
       ((tie-event engraver event)
        (set! tied #t))
       ((rest-event engraver event)
        (apply golden-out "rest" (golden-staff-of context) (voice)
               (golden-now context) (golden-grace-now context)
               (golden-duration-fields (ly:event-property event 'duration))))
       ((multi-measure-rest-event engraver event)
        (golden-out "mrest" (golden-staff-of context) (voice) (golden-now context)
                    (golden-main (ly:duration-length (ly:event-property event 'duration))))))
      ((stop-translation-timestep engraver)
       (for-each
        (lambda (event)
          (let ((pitch (ly:event-property event 'pitch)))
            (apply golden-out "note" (golden-staff-of context) (voice)
                   (golden-now context) (golden-grace-now context)
                   (ly:pitch-notename pitch) (* 2 (ly:pitch-alteration pitch))
                   (+ 4 (ly:pitch-octave pitch))
                   (append (golden-duration-fields (ly:event-property event 'duration))
                           (list (if (or tied (golden-tied? event)) 1 0))))))
        (reverse notes))
       (set! notes '())
       (set! tied #f)))))

#(define (golden-score-engraver context)
   (make-engraver
    (listeners
     ((line-break-event engraver event)
      (if (eq? (ly:event-property event 'break-permission) 'force)
          (golden-out "break" (golden-now context)))))
    ((finalize engraver)
     (golden-out "end" (golden-now context)))))

\layout {
  \context { \Score \consists #golden-score-engraver }
  \context { \Staff \consists #golden-staff-engraver }
  \context { \Voice \consists #golden-voice-engraver }
}
