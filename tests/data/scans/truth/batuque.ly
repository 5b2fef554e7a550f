% Batuque (batuque.png): flute (treble) and guitar (treble clef with an 8
% below: written an octave above its sound; the pitches here are as it
% sounds) under a brace.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

upper = {
  \clef treble \key c \major \time 2/4
  c''8 e''16 c'' e'' c'' e'' c'' |
  g'8 f''16 d'' f'' d'' f'' d'' \bar ":|.|:"
  c''8 e''16 c'' a'8 g' |
  d''8 f''16 d'' b'8 g' \bar ":|." \break
  \bar ".|:"
  c''8. c''16 a'8 g' |
  d''8. d''16 a'8 g' \bar ":|.|:"
  c''16 c'' e' g' c'' b' a' g' |
  g'16 g' g' b' d'' b' a' g' \bar ":|.|:"
  c''8. c''16 a'8 g' | \break
  b'8. b'16 a'8 g' \bar ":|."
  c''16 c'' b' a' g' f' e' d' |
  c'16 c' d' e' f' g' a' b' |
  c''2 |
  \grace { d''16 dis'' } e''2\fermata \bar "|."
}

lower = {
  \clef "treble_8" \key c \major \time 2/4
  c'8. a'16 g'8 e' |
  b8. a'16 g'8 f' |
  c'4 f'16 e' f' e' |
  b4 f'16 d' f' d' | \break
  e'16 a'8 g'16 e' c' e' c' |
  g'16 b'8 g'16 f' e' f' d' |
  e'8 c' e' c' |
  f'8 d' f' d' |
  e'8 \acciaccatura dis''8 e''8 e'8 \acciaccatura dis''8 e''8 | \break
  f'8 \acciaccatura e''8 f''8 f'8 \acciaccatura e''8 f''8 |
  c'16 c' d' e' f' g' a' b' |
  c''16 c'' b' a' g' f' e' d' |
  c'16 c' d' e' f' g' a' b' |
  c''2\fermata
}

\score {
  \new PianoStaff << \new Staff \upper \new Staff \lower >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
