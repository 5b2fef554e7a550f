% La Cucaracha (cucaracha.png): melody over chords, two treble staves under
% a brace; in the last measure the lower staff has two voices.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

upper = {
  \clef treble \key c \major \time 3/4
  g'8 g' c'' c'' e'' e'' |
  g''4 e''2 |
  g''8 g'' a'' g'' f'' e'' |
  f''4 d''2 |
  g'8 g' b' b' d'' d'' | \break
  f''4 d''2 |
  g''8 a'' g'' f'' e'' d'' |
  e''4 c''8 g' g' g' |
  c''4 e''8 c'' c'' c'' |
  e''4 g''2 |
  c''8 b' c'' b' c'' cis'' | \break
  d''4~ d''8 g' g' g' |
  b'4 d''8 g' g' g' |
  d''4 f''2 |
  g''8 a'' g'' f'' e'' d'' |
  c''4 c'' r4 \bar "||"
}

lower = {
  \clef treble \key c \major \time 3/4
  c'4 <g' c'' e''> q |
  g4 <g' c'' e''> q |
  c'4 <g' c'' e''> cis' |
  d'4 <g' b' f''> q |
  g4 <g' b' f''> q | \break
  d'4 <g' b' f''> q |
  g4 <g' b' f''> g |
  c'4 <g' c'' e''> r4 |
  c'4 <g' c'' e''> g |
  c'4 <g' c'' e''> g |
  c'4 <g' c'' e''> g | \break
  b4 <g' b' f''> g |
  d'4 <g' b' f''> g |
  d'4 <g' b' f''> g |
  b4 <g' b' f''> g |
  << { r4 <g' c'' e''> r } \\ { c'2 r4 } >> \bar "||"
}

\score {
  \new PianoStaff << \new Staff \upper \new Staff \lower >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
