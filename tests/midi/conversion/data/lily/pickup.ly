% A quarter-note pickup before two 4/4 measures.
\version "2.24.0"
\score {
  {
    \time 4/4 \partial 4
    g4 | c'4 d'4 e'4 f'4 | g'2 e'2 |
  }
  \layout { }
  \midi { }
}
