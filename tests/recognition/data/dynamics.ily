% The dynamics page: the nine marks the program recognises (pp, p, mp, fp,
% mf, f, ff, sf, sfz) under notes, each several times, and sustain pedal
% marks (Ped. and the release star) under them, one staff a line. Included
% by dynamics_16.ly, dynamics_20.ly and dynamics_25.ly after each sets its
% staff size (line spacings of 16, 20 and 25 pixels at 300 dpi). The truth
% gives each mark's text as its glyph.
\include "truth_attributes.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }
#(define (text-truth name)
   (lambda (grob)
     (list (cons 'class name)
           (cons 'data-glyph (markup->string (ly:grob-property grob 'text))))))
\layout {
  \context { \Score
    \override DynamicText.output-attributes = #(text-truth "DynamicText")
    \override SustainPedal.output-attributes = #(text-truth "SustainPedal")
  }
}
music = \relative c'' {
  \time 4/4
  c4\pp d e f | g2\p a | b4\mp c d2 | c1\fp |
  \break
  a4\mf g f e | d2\f e | f4\ff g a2 | b1\sf |
  \break
  c4\sfz b a g | f2\pp e | d4\p c b2 | c1\mp |
  \break
  e4\fp f g a | b2\mf c | d4\f e f2 | e1\ff |
  \break
  d4\sf c b a | g2\sfz a | b4\p c d2 | g,1\f |
  \break
  c4\sustainOn d e f\sustainOff | g2\sustainOn a\sustainOff | b4 c\sustainOn d2\sustainOff | c1 |
  \break
  a4\sustainOn\mf g f e\sustainOff | d2\sustainOn\p e\sustainOff | f4 g a2 | b1 |
  \bar "|."
}
\score { \new Staff \music }
