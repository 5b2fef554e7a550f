% Chula Paroara (chula.png): flute (upper) and guitar (lower, written at
% pitch in treble clef) under a brace. The repeat barlines stand inside
% measures of 2/4: the page prints them as barlines, so the measures on
% either side are measures of their own, of 3/8 and 1/8.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

measureOf = #(define-music-function (length) (ly:moment?)
  #{ \set Timing.measureLength = #length #})

upper = {
  \clef treble \key bes \major \time 2/4
  \partial 8 bes'8 |
  d''8. d''16 f''16 ees''8 d''16 |
  d''4 c''8 r16 a'16 |
  c''8. c''16 f''16 ees''8 c''16 |
  \measureOf #(ly:make-moment 3/8) d''4 d''8 \bar ":|.|:"
  \measureOf #(ly:make-moment 1/8) bes'16 c'' |
  \measureOf #(ly:make-moment 1/2) d''8. d''16 d''16 c''8 bes'16 | \break
  c''4 a'8 r16 a'16 |
  \tuplet 3/2 { a'8 a' a' } a'16 g'8 fis'16 |
  \measureOf #(ly:make-moment 3/8) g'4 g'8 \bar ":|."
  \measureOf #(ly:make-moment 1/8) g'16 g' |
  \measureOf #(ly:make-moment 1/2) a'16 a' a' a' c'' c'' bes' a' |
  bes'4 r16 d'' d'' d'' | \break
  d''16 c'' c'' c'' ees'' ees'' d'' c'' |
  d''4 \tuplet 3/2 { bes'8 bes' c'' } |
  d''8. c''16 \tuplet 3/2 { c''8 bes' a' } |
  bes'4 \tuplet 3/2 { g'8 g' bes' } |
  d''8 c'' a'16 g'8 fis'16 |
  g'4 g'8 r8 \bar "||"
}

lower = {
  \clef treble \key bes \major \time 2/4
  \partial 8 r8 |
  bes''16 g''8 f''16 d''8 f'' |
  a''16 g''8 f''16 ees''8 f'' |
  a''16 g''8 f''16 ees''8 f'' |
  bes''16 g''8 f''16 bes''8 |
  r8 |
  bes'8 d'' bes'' g'' | \break
  c''8 ees'' g'' fis'' |
  ees''8 d'' c'' d'' |
  bes'16 c''8 d''16 bes'8 |
  r8 |
  ees''16 d'' c'' f'' ees'' d'' c'' f'' |
  d''16 g''8 f''16 bes'4 | \break
  f''16 g'' a'' f'' f'' g'' a'' f'' |
  bes''16 a''8 aes''16 g''4 |
  bes''8 d'' fis'' d'' |
  g''4 \tuplet 3/2 { bes'8 bes' d'' } |
  bes''8 d'' fis'' d'' |
  bes'16 c''8 d''16 bes'8 r8 \bar "||"
}

\score {
  \new PianoStaff << \new Staff \upper \new Staff \lower >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
