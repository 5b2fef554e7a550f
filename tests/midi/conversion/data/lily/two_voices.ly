% Two voices against each other in one staff.
\version "2.24.0"
\score {
  {
    \time 4/4 \clef treble \key c \major
    << { e''4 e''4 e''2 } \\ { c'2 c'4 c'4 } >> |
    << { d''8 d''8 d''4 d''2 } \\ { g1 } >> |
    << { c''2. b'4 } \\ { e'4 f'4 g'2 } >> |
  }
  \layout { }
  \midi { }
}
