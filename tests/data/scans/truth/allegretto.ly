% Allegretto by Ch. H. Rinck (allegretto.png, piece 44; the title of piece
% 45 below it has no music on this page): two treble staves under a brace.
% The lower staff has a second voice (stems down) where the page gives the
% bass stems of its own.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

upper = {
  \clef treble \key d \major \time 2/4
  R2 | R2 | R2 | R2 |
  a'8 b'16 cis'' d''8 d'' |
  d''4 cis''8 r8 | \break
  fis''8 b' e'' a' |
  d''8 gis' a'16 b' a' g' |
  fis'8 r8 r4 |
  a'8 b'16 cis'' d''8 d'' |
  cis''16 b' cis'' dis'' e''8 e'' | \break
  d''8 e''16 fis'' g''8 g'' |
  g''4 fis''8 r8 |
  b''8 e'' a'' d'' |
  g''8 cis'' d'' b' |
  a'8 d''~ d''16 cis'' b' cis'' |
  d''4 r4 \bar "||"
}

lower = {
  \clef treble \key d \major \time 2/4
  d'8 e'16 fis' g'8 g' |
  g'4 fis'8 r8 |
  b'8 e' a' d' |
  g'8 cis' d'16 fis' e' d' |
  cis'16 b a8 fis'16 e' fis' gis' |
  a'16 b' a' gis' a' g' fis' e' | \break
  d'16 fis' g' b cis' e' fis' a |
  b16 fis' e' d' cis'8 e' |
  d'8 e'16 fis' g'8 g' |
  g'4 fis'16 e' fis' gis' |
  << { a'8 a' gis'16 fis' gis' ais' } \\ { a8 a e4 } >> | \break
  << { b'4 e''8 e''16 d'' } \\ { b4 bes } >> |
  << { cis''4 d'' } \\ { a8 b16 cis' d'8 d' } >> |
  d'4 cis'8 c' |
  b8 a16 g fis8 g |
  g8 g'16 fis' e'8 a' |
  << { <fis' a'>4 r4 } \\ { d'4 s4 } >> \bar "||"
}

\score {
  \new PianoStaff << \new Staff \upper \new Staff \lower >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
