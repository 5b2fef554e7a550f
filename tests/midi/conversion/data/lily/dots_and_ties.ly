% One voice with dotted notes, ties within and across barlines, and rests.
\version "2.24.0"
\score {
  {
    \time 4/4 \clef treble \key g \major
    c'4. d'8 e'4 f'4 ~ | f'2 g'8. a'16 b'4 | r4 c''2 ~ c''8 r8 | <c' e' g'>1 |
  }
  \layout { }
  \midi { }
}
