% A piano staff of four measures: beamed eighths, a tie over a barline, half
% and whole notes, the bass clef below.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff {
      \time 4/4 \clef treble \key c \major
      c''8 d''8 e''8 f''8 g''4 g''4 |
      a''8 g''8 f''8 e''8 d''2 |
      e''8 d''8 c''8 b'8 a'4 c''4~ |
      c''1 |
    }
    \new Staff {
      \time 4/4 \clef bass \key c \major
      c4 e4 g4 e4 |
      f2 g2 |
      a4 f4 g,2 |
      c1 |
    }
  >>
  \layout { }
  \midi { }
}
