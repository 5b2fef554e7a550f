% L'amour est enfant de Boheme, from Carmen (carmen.png, a first page: the
% piece goes on overleaf): melody (upper) and guitar (lower, treble clef,
% sixth string tuned to D) under a brace. In D minor, then D major from the
% second ending on; the volta brackets are not part of the golden notes.
% The guitar's Bs of measures 8 to 10 print no natural (the melody's B above
% them has its own): under the key's flat they are B flat.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

upper = {
  \clef treble \key d \minor \time 2/4
  R2 | R2 | R2 |
  r4 d''8 cis'' \bar ".|:-||" \break
  \tuplet 3/2 { c''8 c'' c'' } b'8 bes' |
  a'8. a'16 gis'8 g' |
  f'8 e'16 f' g'8 f' |
  e'8 r8 d''8 cis'' | \break
  \tuplet 3/2 { c''8 c'' c'' } b'8 bes' |
  a'8. a'16 g'8 f' |
  e'8 d'16 e' f'8 e' \bar "||"
  d'4 d''8 cis'' \bar ":|."
  \key d \major
  d'8 r16 a'16 d'8 e' | \break
  fis'8. a'16 fis'8 e' |
  d'8. e'16 fis'8 g' |
  a'16 a' a' a' b'8 a' |
  g'8 r16 b'16 e'8 fis' |
  g'8. b'16 g'8 fis' | \break
  e'8. fis'16 g'8 a' |
  b'16 b' b' b' cis''8 b' |
  a'8. a'16 <fis' d''>8 <a' e''> |
  <d'' fis''>8 r16 a'16 fis'8 e' |
  d'8. e'16 fis'8 g' |
}

lower = {
  \clef treble \key d \minor \time 2/4
  d8 r16 a16 f'8 a |
  d8 r16 a16 f'8 a |
  d8 r16 a16 f'8 a |
  d8 r16 a16 f'8 a | \break
  d8 r16 a16 f'8 a |
  d8 r16 a16 f'8 a |
  d8 r16 a16 f'8 a |
  d8 r16 bes16 g'8 bes | \break
  d8 r16 bes16 g'8 bes |
  d8 r16 bes16 g'8 bes |
  a8 r16 a16 g'8 a |
  d8 r16 a16 f'8 a |
  \key d \major
  d8 r16 a16 fis'8 a | \break
  d8 r16 a16 fis'8 a |
  d8 r16 a16 fis'8 a |
  d8 r16 a16 fis'8 a |
  e8 r16 b16 g'8 b |
  e8 r16 b16 g'8 b | \break
  e8 r16 b16 g'8 b |
  a8 r16 cis'16 a'8 a |
  d8 r16 a16 fis'8 a |
  d8 r16 a16 fis'8 a |
  d8 r16 a16 fis'8 a |
}

\score {
  \new PianoStaff << \new Staff \upper \new Staff \lower >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
