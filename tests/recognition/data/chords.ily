% The chords page: stems with chords, seconds, ledger lines, dots,
% accidentals of every kind and flags of eighths to sixty-fourths, up and
% down, on piano systems and single staves. Each head, stem, flag,
% accidental and dot carries what LilyPond knows of it: the head's
% duration log and staff position, the stem's direction and duration log,
% the accidental's alteration and the dots' count. Included by
% chords_16.ly, chords_20.ly and chords_26.ly after each sets its staff size.
\include "truth_attributes.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }

#(define (number-truth name . keys)
   (lambda (grob)
     (cons (cons 'class name)
           (map (lambda (key)
                  (cons (string->symbol (string-append "data-" (symbol->string key)))
                        (let ((v (ly:grob-property grob key)))
                          (if (number? v) (number->string (exact->inexact v)) ""))))
                keys))))
#(define (chord-stem-truth grob)
   (let ((beam (ly:grob-object grob 'beam)))
     (append ((number-truth "Stem" 'direction 'duration-log) grob)
             (if (ly:grob? beam) (list (cons 'data-beam (beam-id beam))) '()))))

\layout {
  \context { \Score
    \override NoteHead.output-attributes =
      #(lambda (grob) (append ((value-truth "NoteHead") grob)
                              (cdr ((number-truth "NoteHead" 'duration-log 'staff-position) grob))))
    \override Stem.output-attributes = #chord-stem-truth
    \override Accidental.output-attributes = #(number-truth "Accidental" 'alteration)
    \override Dots.output-attributes = #(number-truth "Dots" 'dot-count)
  }
}

upper = \relative c'' {
  \autoBeamOff \time 4/4
  <c e g>8 <d f a>16 <e g b>32 <f a c>64 r64 <g b d>4 <c, d>8. <a' b>16 <c e>4 |
  <fis a c>4 <bes d f>8 <e,! g c>8 <ges' bes>2 |
  <c e>4. d'16 e16 <a,, c e a>2 |
  <cisis e>4 <deses f>4 <c' e g c>8 <b d f>16. r32 <g b>4 |
  a''8 f,8 <a c>8.. r32 <e' g>4 b,,4 |
  <c e g c>2. <d' f>16 <e g>16 <f a>8 |
  <g, b d>4.. r16 <c! e>4 <bes des f>4 |
  <fis' ais cis>8 <g b d>8 <as c es>4 c'''4 c,,,4 \bar "|."
}
lower = \relative c {
  \clef bass \autoBeamOff \time 4/4
  <c e g>4 <d f>8 <e g>16 <f a>16 <g b d>2 |
  <a c e>8. <b d>16 <c, e>4 <fis a c>2 |
  <g b>4. <a c>8 <bes d f>2 |
  <c, g' c>4 <d' f>8 <e g>8 <f a c>2 |
  e,8 <g' b>16 <a c>32 r32 <bes d>4 <cis e>2 |
  <d, f a d>1 |
  <ees g bes>4.. r16 <aes, c ees>2 |
  <g' b d>8 <a c e>8 <b d f>4 <c e g>2 \bar "|."
}
single = \relative c' {
  \autoBeamOff \time 3/4
  <c e>8 <d f>16 <e g>16 <f a>4 <g b>4 | <a c>4. <b d>8 <c e>4 |
  <d,, f>8 <e g>8 <f' a c>4 <g b d>4 | c,4.. d16 e4 |
  <cis e>8 <dis fis>8 <eis gis>8 <ges bes>8 <aes c>4 | <a c e>2. \bar "|."
}

\score { \new PianoStaff << \new Staff \upper \new Staff \lower >> }
\score { \new PianoStaff << \new Staff \transpose c d \upper \new Staff \transpose c d \lower >> }
\score { \new Staff \single }
\score { \new Staff \transpose c bes, \single }
