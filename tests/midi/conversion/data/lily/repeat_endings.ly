% A measure, a repeated measure with two endings, and a closing measure;
% its MIDI is made with the repeat unfolded, as the song plays it.
\version "2.24.0"
\score {
  \unfoldRepeats {
    \time 4/4
    c'4 d'4 e'4 f'4 |
    \repeat volta 2 { g'4 a'8 g'8 f'2 | }
    \alternative {
      { e'2 d'2 | }
      { d'4 e'4 c'2 | }
    }
    c''1 |
  }
  \layout { }
  \midi { }
}
