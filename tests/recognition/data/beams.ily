% The beams page: groups of eighths, sixteenths and thirty-seconds, dotted
% pairs, and beams rising and falling, one staff a line, every note on a
% stem of its own. Included by beams_16.ly, beams_20.ly and beams_26.ly
% after each sets its staff size; LilyPond's event listener writes each
% note's written duration beside the page, in the order of the stems.
\include "truth_attributes.ily"
\include "event-listener.ly"
\paper { ragged-bottom = ##t print-page-number = ##f }
music = \relative c'' {
  \time 4/4
  c8 d e f g a b c | c,16 d e f g a b c d c b a g f e d |
  c8. d16 e8. f16 g8. a16 b8. c16 | c32 b a g f e d c d e f g a b c d e4 d4 |
  \break
  g,8 b d g b, d g b | f,16 a c f c a f c e g c e g, c e g |
  a8. g16 f8. e16 d8. c16 b8. a16 | b32 c d e f g a b a g f e d c b a c2 |
  \break
  e8 g e c e' c a f | c16 e g c e c g e d f a d f d a f |
  g8. e16 c8. e16 a8. f16 d8. b16 | c32 d e f g f e d e f g a b a g f g4 f4 |
  \break
  c8 e g c e g c, e | d'16 b g d b' g d b c' a f c a' f c a |
  b8. d16 f8. a16 c8. a16 f8. d16 | e32 f g a b c d e d c b a g f e d c2 |
  \bar "|."
}
\score { \new Staff \music }
