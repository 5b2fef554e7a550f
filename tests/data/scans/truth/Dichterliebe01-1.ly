% Dichterliebe no. 1, "Im wunderschoenen Monat Mai", page 1 of
% Dichterliebe01.pdf: voice over piano. The piano's lower staff has its
% voices numbered 3 to 5, so that its notes drawn on the upper staff (the
% arpeggios cross between the staves) keep voice numbers of their own. A
% note head that two voices share (stems both ways) is a note of each.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

up = \change Staff = "up"
down = \change Staff = "down"

voice = {
  \clef treble \key a \major \time 2/4
  \partial 16 r16 |
  R2 | R2 | R2 | \break
  r4 r8 r16 cis''16 |
  cis''8. b'16 b' d'' fis' gis' |
  a'4 r8 r16 cis''16 |
  cis''8. b'16 b' d'' fis' gis' | \break
  a'8 a' r8 r16 a'16 |
  b'8. b'16 cis''8. cis''16 |
  e''8 d'' r8 r16 d''16 |
  d''8. d''16 e''8. e''16 |
}

upperOne = {
  \partial 16 cis''16~ |
  cis''4~ cis''16 b' gis'' fis'' |
  eis''4 r16 b'16 d''16. cis''32~ |
  cis''4~ cis''16 b' gis'' fis'' |
  eis''4 r16 b'16 d'' cis''~ |
  cis''4 b'16 d'' fis' gis' |
  a'4~ a'16 a' d'' cis''~ |
  cis''4 b'16 d'' fis' gis' |
  a'4~ a'16 a' d'' cis'' |
  r8 r16 b'16~ b'8 r16 cis''16~ |
  cis''8 r8 s4 |
  r8 r16 d''16~ d''8 r16 e''16~ |
}

upperTwo = {
  \partial 16 s16 |
  s4 fis'4 |
  s4 gis'4 |
  s4 fis'4 |
  s4 gis'4 |
  s4 s8 fis'16 d'16~ |
  d'8. cis'16 e'4 |
  s4 s8 fis'16 d'16~ |
  d'8. cis'16 e'4 |
  s2 |
  s4 ais'16 b' g'' fis'' |
  s2 |
}

lowerThree = {
  \partial 16 r16 |
  d16 ais b d'~ s4 |
  cis16 b cis' \up eis' \down s4 |
  d16 ais b d'~ s4 |
  cis16 b cis' \up eis' \down s4 |
  d16 b d' \up fis' \down s8 e8 |
  e16 e a \up cis' \down s4 |
  d16 b d' \up fis' \down s8 e8 |
  e16 e a \up cis' \down s4 |
  g16 b e' \up b' \down fis ais e' \up cis'' \down |
  b16 d' eis' \up fis' \down s4 |
  bes16 d' g' \up d'' \down a cis' g' \up e'' \down |
}

lowerFour = {
  \partial 16 s16 |
  d4~ <d d'>4 |
  cis4~ <cis cis'>4 |
  d4~ <d d'>4 |
  cis4~ <cis cis'>4 |
  d4 r16 b,16 e16 e,16 |
  a,4 a8 r16 a16 |
  d4 r16 b,16 e16 e,16 |
  a,8 a~ a8. a16 |
  g4 fis4 |
  b4. r8 |
  bes4 a4 |
}

lowerFive = {
  \partial 16 s16 |
  s2 |
  s8 cis'8~ s4 |
  s2 |
  s8 cis'8~ s4 |
  s2 |
  s8 a8~ s4 |
  s2 | s2 | s2 | s2 | s2 |
}

\score {
  <<
    \new Staff = "voice" \voice
    \new PianoStaff <<
      \new Staff = "up" <<
        \clef treble \key a \major \time 2/4
        \new Voice = "1" { \voiceOne \upperOne }
        \new Voice = "2" { \voiceTwo \upperTwo }
      >>
      \new Staff = "down" <<
        \clef bass \key a \major \time 2/4
        \new Voice = "3" { \voiceOne \lowerThree }
        \new Voice = "4" { \voiceTwo \lowerFour }
        \new Voice = "5" { \voiceThree \lowerFive }
      >>
    >>
  >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
