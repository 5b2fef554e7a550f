% The line-symbol pages, one kind a page, at a line spacing of 20 pixels at
% 300 dpi: 1 hairpins above and below the staff, long and short; 2 first
% and second endings; 3 triplets with brackets above and below, curved
% ones, and beamed ones with their 3 printed and no bracket; 4 ties and
% slurs together.
#(set-global-staff-size 19.27)
\include "truth_attributes.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }

hairpins = \relative c'' {
  \time 4/4
  c4\< d e f\! | g1\> | a,2\< b\! | c4\> b a g\! |
  \break
  \dynamicUp
  e'4\< f g a\! | b1\> | c,2\< d\! | e4\> d c b\! |
  \break
  \dynamicDown
  g2\< a4 b\! | c1\> | \dynamicUp d4\< e f g\! | a2\> g\! |
  \break
  \dynamicDown
  c,1\< | d1\! | \dynamicUp e1\> | f1\! |
}

endings = \relative c'' {
  \time 4/4
  \repeat volta 2 { c4 d e f | g1 | }
  \alternative { { a4 g f e | } { d2 c | } }
  \break
  \repeat volta 2 { e4 f g a | b1 | }
  \alternative { { c4 b a g | } { f1 | } }
  \break
  \repeat volta 2 { g,4 a b c | d1 | }
  \alternative { { e4 d c b | } { a2 g | } }
  \bar "|."
}

tuplets = \relative c'' {
  \time 4/4
  \override TupletBracket.bracket-visibility = ##t
  \tupletUp \tuplet 3/2 { c4 d e } \tuplet 3/2 { f4 e d } |
  \tupletDown \tuplet 3/2 { c4 d e } \tuplet 3/2 { f4 e d } |
  \tupletUp \tuplet 3/2 { g,4 a b } \tupletDown \tuplet 3/2 { c4 b a } |
  \break
  \override TupletBracket.tuplet-slur = ##t
  \tupletUp \tuplet 3/2 { c4 d e } \tuplet 3/2 { f4 e d } |
  \tupletDown \tuplet 3/2 { c4 d e } \tuplet 3/2 { f4 e d } |
  \break
  \revert TupletBracket.tuplet-slur
  \revert TupletBracket.bracket-visibility
  \tupletNeutral
  \tuplet 3/2 { c8 d e } \tuplet 3/2 { f8 g a } \tuplet 3/2 { b8 a g } \tuplet 3/2 { f8 e d } |
  \tuplet 3/2 { e,8 f g } \tuplet 3/2 { a8 b c } \tuplet 3/2 { d8 c b } \tuplet 3/2 { a8 g f } |
  \bar "|."
}

tiesSlurs = \relative c'' {
  \time 4/4
  c2~ c4 d( | e f g a) | b2~ b4 a( | g f e d) |
  \break
  e4( f) g~ g | a2( g4 f) | e1~ | e2 r2 |
  \break
  g,4( b d f) | e2~ e4 c | a'4( g f e) | d1 |
  \bar "|."
}

\score { \new Staff \hairpins }
\pageBreak
\score { \new Staff \endings }
\pageBreak
\score { \new Staff \tuplets }
\pageBreak
\score { \new Staff \tiesSlurs }
