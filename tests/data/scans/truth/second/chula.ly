% Second reading of chula.png, made apart from the first, in relative pitch.
\version "2.24.0"
ml = #(define-music-function (n d) (integer? integer?)
  #{ \set Timing.measureLength = #(ly:make-moment n d) #})
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \key bes \major \time 2/4 \partial 8
      bes8 | d8. d16 f16 es8 d16 | d4 c8 r16 a16 | c8. c16 f16 es8 c16 |
      \ml 3 8 d4 d8 | \ml 1 8 bes16 c | \ml 1 2 d8. d16 d16 c8 bes16 | \break
      c4 a8 r16 a | \tuplet 3/2 { a8 a a } a16 g8 fis16 | \ml 3 8 g4 g8 | \ml 1 8 g16 g |
      \ml 1 2 a16 a a a c c bes a | bes4 r16 d d d | \break
      d16 c c c es es d c | d4 \tuplet 3/2 { bes8 bes c } | d8. c16 \tuplet 3/2 { c8 bes a } |
      bes4 \tuplet 3/2 { g8 g bes } | d8 c a16 g8 fis16 | g4 g8 r |
    }
    \new Staff \relative c''' {
      \key bes \major \time 2/4 \partial 8
      r8 | bes16 g8 f16 d8 f | a16 g8 f16 es8 f | a16 g8 f16 es8 f |
      \ml 3 8 bes16 g8 f16 bes8 | \ml 1 8 r8 | \ml 1 2 bes,8 d bes' g | \break
      c,8 es g fis | es8 d c d | \ml 3 8 bes16 c8 d16 bes8 | \ml 1 8 r8 |
      \ml 1 2 es16 d c f es d c f | d16 g8 f16 bes,4 | \break
      f'16 g a f f g a f | bes16 a8 aes16 g4 | bes8 d, fis d | g4 \tuplet 3/2 { bes,8 bes d } |
      bes'8 d, fis d | bes16 c8 d16 bes8 r |
    }
  >>
}
