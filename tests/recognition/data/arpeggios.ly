% Arpeggiated chords on piano systems, three measures a system: arpeggios
% in the upper staff alone, in the lower staff alone, and arpeggios
% connected through both staves, beside chords without one, in quarter and
% half notes, stems up and down.
\include "truth_attributes.ily"
\paper {
  print-page-number = ##f
  ragged-bottom = ##t
  system-system-spacing = #'((basic-distance . 16) (minimum-distance . 14) (padding . 3) (stretchability . 0))
}

upper = \relative c' {
  <c e g>4\arpeggio <d f a> <e g c>2\arpeggio |
  <g c e>4 <a c f>\arpeggio <b d g>2 |
  <c e g>4 <c e>\arpeggio <g b d>2 | \break
  \set PianoStaff.connectArpeggios = ##t
  <c e g>2\arpeggio <e g c>\arpeggio |
  <c f a>4\arpeggio <d g b> <e g c>2\arpeggio |
  <e g c>2 <d f b>\arpeggio | \break
  \set PianoStaff.connectArpeggios = ##f
  <a c e>4 <b d f>\arpeggio <c e g>2 |
  <c' e g>4\arpeggio <a c f> <g b d>2\arpeggio |
  <f a c>2\arpeggio <e g c> | \break
  \set PianoStaff.connectArpeggios = ##t
  <d f b>2\arpeggio <c e g>\arpeggio |
  <a c f>4\arpeggio <b d g> <c e g>2\arpeggio |
  <e g c>2\arpeggio <c e g c>2 \bar "|."
}
lower = \relative c {
  \clef bass
  <c e g>2 <c g'>\arpeggio |
  <g d' g>4\arpeggio <f c' f> <g b d>2\arpeggio |
  <c e g>2\arpeggio <g d' g> |
  <c, g' c>2\arpeggio <c g' e'>\arpeggio |
  <f c' a'>4\arpeggio <g d' b'> <c g' e'>2\arpeggio |
  <c, g' c>2 <g' d' g>\arpeggio |
  <a e' a>4\arpeggio <d a' d> <c g' c>2 |
  <c e g>4 <f a c> <g b d>2 |
  <f a c>2 <c g' c>\arpeggio |
  <g d' g>2\arpeggio <c, g' e'>\arpeggio |
  <f c' a'>4\arpeggio <g d' b'> <c g' e'>2\arpeggio |
  <c, g' c>2\arpeggio <c g' c>2 \bar "|."
}

\score {
  \new PianoStaff <<
    \new Staff \upper
    \new Staff \lower
  >>
}
