% Guitar chord diagrams above single staves, as fret-diagram markups over
% the first note of a measure: six-string diagrams of five fret lines with
% finger dots, open strings (rings) and muted strings (crosses); one
% five-string diagram, which a search for six strings leaves alone; and
% measures with a text and with beamed notes above the staff, which hold no
% diagram. The text ends before the next diagram: one over a text's
% skyline is set above it by the text's width, which LilyPond's SVG
% measures otherwise than its PDF (the truth's box of that diagram stood 12
% pixels above its ink). Each diagram's box is in the truth (class ChordDiagram); its
% strings are read from the terse strings below, lowest string first.
\include "truth_attributes.ily"
\paper {
  print-page-number = ##f
  ragged-bottom = ##t
  system-system-spacing = #'((basic-distance . 20) (minimum-distance . 18) (padding . 4) (stretchability . 0))
}
\layout {
  \context { \Score
    \override TextScript.output-attributes = #(truth-class "ChordDiagram")
  }
}
% Diagrams at about the size of a guitar book's, a string gap near a staff
% space.
fret = #(define-music-function (terse) (string?)
  #{ ^\markup \override #'(size . 1.1) \fret-diagram-terse #terse #})

\score {
  \new Staff \relative c' {
    \time 4/4
    c2\fret "x;3;2;o;1;o;" e | g2\fret "3;2;o;o;o;3;" d |
    a'8[ b c d] e[ d c b] | d,2\fret "x;x;o;2;3;2;" f | \break
    a2\fret "x;o;2;2;1;o;" c | e,2\fret "o;2;2;1;o;o;" gis |
    c1^\markup { \bold "Andante" } | g2\fret "o;2;2;o;o;o;" b | \break
    a2\fret "x;o;2;o;2;o;" cis |
    c2^\markup \override #'(size . 1.1) \override #'(fret-diagram-details . ((string-count . 5)))
      \fret-diagram-terse "x;3;2;o;1;" e |
    f''8[ g a g] f[ e d c] | d,,2\fret "x;x;o;2;3;1;" f \bar "|."
  }
}
