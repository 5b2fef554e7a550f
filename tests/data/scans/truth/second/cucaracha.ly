% Second reading of cucaracha.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \time 3/4
      g8 g c c e e | g4 e2 | g8 g a g f e | f4 d2 | g,8 g b b d d | \break
      f4 d2 | g8 a g f e d | e4 c8 g g g | c4 e8 c c c | e4 g2 | c,8 b c b c cis | \break
      d4~ d8 g, g g | b4 d8 g, g g | d'4 f2 | g8 a g f e d | c4 c r |
    }
    \new Staff \relative c' {
      \time 3/4
      c4 <g' c e> q | g,4 <g' c e> q | c,4 <g' c e> cis, | d4 <g b f'> q | g,4 <g' b f'> q | \break
      d4 <g b f'> q | g,4 <g' b f'> g, | c4 <g' c e> r | c,4 <g' c e> g, | c4 <g' c e> g, |
      c4 <g' c e> g, | \break
      b4 <g' b f'> g, | d'4 <g b f'> g, | d'4 <g b f'> g, | b4 <g' b f'> g, |
      << { r4 <g' c e> r } \\ { c,2 r4 } >> |
    }
  >>
}
