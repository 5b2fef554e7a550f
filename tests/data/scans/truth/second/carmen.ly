% Second reading of carmen.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \key d \minor \time 2/4
      R2 R2 R2 | r4 d8 cis | \break
      \tuplet 3/2 { c8 c c } b bes | a8. a16 gis8 g | f8 e16 f g8 f | e8 r d' cis | \break
      \tuplet 3/2 { c8 c c } b bes | a8. a16 g8 f | e8 d16 e f8 e | d4 d'8 cis |
      \key d \major d,8 r16 a' d,8 e | \break
      fis8. a16 fis8 e | d8. e16 fis8 g | a16 a a a b8 a | g8 r16 b e,8 fis | g8. b16 g8 fis | \break
      e8. fis16 g8 a | b16 b b b cis8 b | a8. a16 <fis d'>8 <a e'> | <d fis>8 r16 a fis8 e |
      d8. e16 fis8 g |
    }
    \new Staff \relative c {
      \key d \minor \time 2/4
      d8 r16 a' f'8 a, | d,8 r16 a' f'8 a, | d,8 r16 a' f'8 a, | d,8 r16 a' f'8 a, | \break
      d,8 r16 a' f'8 a, | d,8 r16 a' f'8 a, | d,8 r16 a' f'8 a, | d,8 r16 b' g'8 b, | \break
      d,8 r16 b' g'8 b, | d,8 r16 b' g'8 b, | a8 r16 a g'8 a, | d,8 r16 a' f'8 a, |
      \key d \major d,8 r16 a' fis'8 a, | \break
      d,8 r16 a' fis'8 a, | d,8 r16 a' fis'8 a, | d,8 r16 a' fis'8 a, | e8 r16 b' g'8 b, |
      e,8 r16 b' g'8 b, | \break
      e,8 r16 b' g'8 b, | a8 r16 cis a'8 a, | d,8 r16 a' fis'8 a, | d,8 r16 a' fis'8 a, |
      d,8 r16 a' fis'8 a, |
    }
  >>
}
