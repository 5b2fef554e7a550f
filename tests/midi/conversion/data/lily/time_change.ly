% A 3/4 section, then 2/4.
\version "2.24.0"
\score {
  {
    \time 3/4 \clef bass \key f \major
    c4 d4 e4 | f2. | \time 2/4 g4 a4 | b2 |
  }
  \layout { }
  \midi { }
}
