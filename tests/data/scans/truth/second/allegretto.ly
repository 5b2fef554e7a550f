% Second reading of allegretto.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \key d \major \time 2/4
      R2 R2 R2 R2 | a8 b16 cis d8 d | d4 cis8 r | \break
      fis8 b, e a, | d8 gis, a16 b a g | fis8 r r4 | a8 b16 cis d8 d |
      cis16 b cis dis e8 e | \break
      d8 e16 fis g8 g | g4 fis8 r | b8 e, a d, | g8 cis, d b | a8 d~ d16 cis b cis | d4 r |
    }
    \new Staff \relative c' {
      \key d \major \time 2/4
      d8 e16 fis g8 g | g4 fis8 r | b8 e, a d, | g8 cis, d16 fis e d |
      cis16 b a8 fis'16 e fis gis | a16 b a gis a g fis e | \break
      d16 fis g b, cis e fis a, | b16 fis' e d cis8 e | d8 e16 fis g8 g |
      g4 fis16 e fis gis | << { a8 a gis16 fis gis ais } \\ { a,8 a e4 } >> | \break
      << { b''4 e8 e16 d } \\ { b,4 bes } >> | << { cis'4 d } \\ { a,8 b16 cis d8 d } >> |
      d4 cis8 c | b8 a16 g fis8 g | g8 g'16 fis e8 a | << { <fis a>4 r } \\ { d4 s } >> |
    }
  >>
}
