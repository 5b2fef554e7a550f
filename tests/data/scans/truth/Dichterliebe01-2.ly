% Dichterliebe no. 1, "Im wunderschoenen Monat Mai", page 2 of
% Dichterliebe01.pdf (measures 12 to 26 of the song; the golden notes count
% from this page's first measure): voice over piano. The time signature is
% in force but not printed on this page. As on page 1, the piano's lower
% staff has its voices numbered 3 to 5 and a shared note head is a note of
% each voice that shares it.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

up = \change Staff = "up"
down = \change Staff = "down"
start = { \key a \major \omit Staff.TimeSignature \time 2/4 }

voice = {
  \clef treble \start
  g''8 fis'' r4 |
  R2 | R2 |
  r4 r8 r16 cis''16 | \break
  cis''8. b'16 b' d'' fis' gis' |
  a'4 r8 r16 cis''16 |
  cis''8. b'16 b' d'' fis' gis' |
  a'8 a' r8 r16 a'16 | \break
  b'8. b'16 cis''8. cis''16 |
  e''8 d'' r8 r16 d''16 |
  d''8. d''16 e''8. e''16 | \break
  g''8 fis'' r4 |
  R2 | R2 | R2 \bar "|."
}

upperOne = {
  e''8 r8 s4 |
  eis''4 r16 b' d'' cis''~ |
  cis''4~ cis''16 b' gis'' fis'' |
  eis''4 r16 b' d'' cis''~ |
  cis''4 b'16 d'' fis' gis' |
  a'4~ a'16 a' d'' cis''~ |
  cis''4 b'16 d'' fis' gis' |
  a'4~ a'16 a' d'' cis'' |
  r8 r16 b'16~ b'8 r16 cis''16~ |
  cis''8 r8 s4 |
  r8 r16 d''16~ d''8 r16 e''16~ |
  e''8 r8 s4 |
  eis''4 r16 b' d'' cis''~ |
  cis''4~ cis''16 b' gis'' fis'' |
  eis''2 |
}

upperTwo = {
  s4 a'16 d'' gis'' fis'' |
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
  s4 a'16 d'' gis'' fis'' |
  s4 gis'4 |
  s4 fis'4 |
  s4 <eis' b'>4 |
}

lowerThree = {
  d16 a d' \up fis' \down s4 |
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
  d16 a d' \up fis' \down s4 |
  cis16 b cis' \up eis' \down s4 |
  d16 ais b d'~ s4 |
  cis16 gis cis' \up eis'~ \down s4 |
}

lowerFour = {
  d4 r8 r16 b,16 |
  cis4. r16 cis16 |
  d4. r16 b,16 |
  cis4~ <cis cis'>4 |
  d4 r16 b,16 e16 e,16 |
  a,4 a8 r16 a16 |
  s4 r16 b,16 e16 e,16 |
  a,8 a~ a8. a16 |
  g4 fis4 |
  b4. r8 |
  bes4 a4 |
  d4 r8 r16 b,16 |
  cis4. r16 cis16 |
  d4. r16 b,16 |
  cis2 |
}

lowerFive = {
  s2 | s2 |
  s8 b8~ <b d'>8 s8 |
  s8 cis'8~ s4 |
  s2 |
  s8 a8~ s4 |
  s2 | s2 | s2 | s2 | s2 | s2 | s2 |
  s8 b8~ <b d'>8 s8 |
  s8 cis'8~ cis'4 |
}

\score {
  <<
    \new Staff = "voice" \voice
    \new PianoStaff <<
      \new Staff = "up" <<
        \clef treble \start
        \new Voice = "1" { \voiceOne \upperOne }
        \new Voice = "2" { \voiceTwo \upperTwo }
      >>
      \new Staff = "down" <<
        \clef bass \start
        \new Voice = "3" { \voiceOne \lowerThree }
        \new Voice = "4" { \voiceTwo \lowerFour }
        \new Voice = "5" { \voiceThree \lowerFive }
      >>
    >>
  >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
