% Second reading of hove.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new Staff <<
    \time 4/4
    \new Voice = "1" \relative c'' { \voiceOne
      c4 b8 c d4 e | f4 e8 d c4 d | e4 d c8 e d c | \break
      d8 e d c <g d'>2 | c4 b8 c d f e g | f4 e8 d c e d c | e8 f d e c e d c | \break
      d8 e d c <g d'>2 | d'8 d d d b g b c | d8 e d c d4 g8 f | \break
      e4 f d8 c d e | c8 g a b c4 c | d8 d d d b g b c | \break
      d8 e d c d e f g | c,8 d e c d f e d | c8 a16 b c d e d <g, c>2 |
    }
    \new Voice = "2" \relative c' { \voiceTwo
      c2 g4 c | f,4 g a b | c4 g a2 |
      g2. d'4 | c2 g4 c | f,4 g a b | c4 g a2 |
      g2. d'4 | g,2 g | g2 g |
      c4 f, g2 | c2 c | g2 g |
      g2 g | f4 c' g2 | c2. c4 |
    }
  >>
}
