% Second reading of batuque.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \time 2/4
      c8 e16 c e c e c | g8 f'16 d f d f d | c8 e16 c a8 g | d'8 f16 d b8 g | \break
      c8. c16 a8 g | d'8. d16 a8 g | c16 c e, g c b a g | g16 g g b d b a g |
      c8. c16 a8 g | \break
      b8. b16 a8 g | c16 c b a g f e d | c16 c d e f g a b | c2 | \grace { d16 dis } e2 |
    }
    \new Staff \relative c' {
      \clef "treble_8" \time 2/4
      c8. a'16 g8 e | b8. a'16 g8 f | c4 f16 e f e | b4 f'16 d f d | \break
      e16 a8 g16 e c e c | g'16 b8 g16 f e f d | e8 c e c | f8 d f d |
      e8 \acciaccatura dis'8 e8 e,8 \acciaccatura dis'8 e8 | \break
      f,8 \acciaccatura e'8 f8 f,8 \acciaccatura e'8 f8 | c,16 c d e f g a b | c16 c b a g f e d |
      c16 c d e f g a b | c2 |
    }
  >>
}
