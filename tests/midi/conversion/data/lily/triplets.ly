% Triplets of eighths and of quarters beside plain notes.
\version "2.24.0"
\score {
  {
    \time 2/4 \clef treble \key c \major
    \tuplet 3/2 { c'8 d'8 e'8 } f'4 | \tuplet 3/2 { g'4 a'4 b'4 } |
    c''8 \tuplet 3/2 { d''16 e''16 f''16 } g''4 |
  }
  \layout { }
  \midi { }
}
