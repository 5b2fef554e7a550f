% Ave Maria (D. 839), the page of SchbAvMaSample.pdf: the piano alone on
% its first system, then voice over piano. The voice staff is hidden where
% it has nothing to sing (the first system); the lyrics are left out. The
% right hand plays sextuplets of sixteenths (six in the time of four).
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 }

voice = {
  \clef treble \key bes \major \time 4/4
  s1 | s1 | \break
  \bar ".|:"
  bes'4. a'16 bes' d''4.. c''16 |
  bes'4 r4 c''4 \grace { d''32 c'' } bes'16 a' g' a' | \break
  bes'4 r8 d''8 d''8. c''32 bes' a'16 g' d'' e'' |
  d''4 cis''8. a'16 c''8. bes'16 \tuplet 3/2 { a'16 c'' d'' } \tuplet 3/2 { ees'' c'' a' } | \break
  bes'4. d''16 c'' c''8. a'16 \tuplet 3/2 { g'16 b' d'' } \tuplet 3/2 { f'' d'' b' } |
  c''4~ \tuplet 6/4 { c''16 g' a' bes' \grace { c''16 bes' } a' g' } f'4 r8 f'8 |
}

% One beat of the right hand: a rest, then three chords up and back down.
sext = #(define-music-function (a b c) (ly:music? ly:music? ly:music?)
  #{ \tuplet 6/4 { r16 $a $b $c $b $a } #})

upper = {
  \clef treble \key bes \major \time 4/4
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <f' bes'>16 <bes' d''>16 <d'' f''>16
  \sext <aes' d''>16 <d'' f''>16 <f'' aes''>16 |
  \sext <g' bes'>16 <bes' ees''>16 <ees'' g''>16
  \sext <ges' a'>16 <a' ees''>16 <ees'' ges''>16
  \sext <f' bes'>16 <bes' d''>16 <d'' f''>16
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16 | \break
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <d' e'>16 <e' bes'>16 <bes' d''>16
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <ees' a'>16 <a' c''>16 <c'' ees''>16 |
  \sext <d' g'>16 <g' bes'>16 <bes' d''>16
  \sext <d' g'>16 <g' bes'>16 <bes' d''>16
  \sext <ees' g'>16 <g' c''>16 <c'' ees''>16
  \sext <ees' f'>16 <f' a'>16 <a' c''>16 | \break
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <d' f'>16 <f' bes'>16 <bes' d''>16
  \sext <d' fis'>16 <fis' bes'>16 <bes' d''>16
  \sext <d' g'>16 <g' bes'>16 <bes' d''>16 |
  \sext <e' g'>16 <g' bes'>16 <bes' d''>16
  \sext <e' g'>16 <g' a'>16 <a' cis''>16
  \sext <ees' a'>16 <a' c''>16 <c'' ees''>16
  \sext <ees' a'>16 <a' c''>16 <c'' ees''>16 | \break
  \sext <d' g'>16 <g' bes'>16 <bes' d''>16
  \sext <d' e'>16 <e' bes'>16 <bes' d''>16
  \sext <c' f'>16 <f' a'>16 <a' c''>16
  \sext <f' g'>16 <g' b'>16 <b' f''>16 |
  \sext <f' a'>16 <a' c''>16 <c'' f''>16
  \sext <e' bes'>16 <bes' c''>16 <c'' e''>16
  \sext <f' a'>16 <a' c''>16 <c'' f''>16
  \sext <f' a'>16 <a' c''>16 <c'' f''>16 |
}

lower = {
  \clef bass \key bes \major \time 4/4
  <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 |
  <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 | \break
  <bes,, bes,>8 r8 <g,, g,>8 r8 <f,, f,>8 r8 <f,, f,>8 r8 |
  <g,, g,>8 r8 <g,, g,>8 r8 <ees,, ees,>8 r8 <f,, f,>8 r8 | \break
  <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 <bes,, bes,>8 r8 |
  <a,, a,>8 r8 <a,, a,>8 r8 <fis,, fis,>8 r8 <fis,, fis,>8 r8 | \break
  <g,, g,>8 r8 <g,, g,>8 r8 <a,, a,>8 r8 <d, d>8 r8 |
  <c, c>8 r8 <c, c>8 r8 <f, f>8 r8 <f, f>8 r8 |
}

\score {
  <<
    \new Staff = "1" \with { \RemoveAllEmptyStaves } \voice
    \new PianoStaff <<
      \new Staff = "2" \upper
      \new Staff = "3" \lower
    >>
  >>
  \layout { \context { \Score \autoLineBreaksOff } }
}
