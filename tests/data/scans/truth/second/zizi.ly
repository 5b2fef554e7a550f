% Second reading of zizi.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \time 4/4
      c8. b16 a8 a c c e4 | b8. a16 gis8 gis b b e4 | c8. b16 a8 a c c e4 |
      b8 d gis, b a a a4 | \break
      e'8. d16 c8 c e e g4 | d8. c16 b8 b d d g4 | c,8. b16 a8 a c c e4 |
      b8. d16 gis,8 b a gis a4 |
    }
    \new Staff \relative c' {
      \time 4/4
      a4 e' a, c8 e | << { s4 b d c8 b } \\ { e,4 r s2 } >> | a4 e' a, c8 e |
      d8 f e d c b a4 | \break
      c4 e c d8 c | b4 d g, b8 g | << { a4 e a b8 c } \\ { s2 r4 s } >> |
      << { d8 b e8. d16 c8 e, a4 } \\ { s2 s8 e r4 } >> |
    }
  >>
}
