% One A6 page with three systems of one staff: fifteen staff lines that span
% the page, with notes, beams, a slur and dynamics between them.
\version "2.24.0"
#(set-default-paper-size "a6")
\paper {
  indent = 0
  system-count = 3
  ragged-last = ##f
}
\header { tagline = ##f }
\relative c' {
  \clef treble \key g \major \time 4/4
  g'4\p( a b c) | d8 e d c b4 a | g2 b4 d | g1 \break
  e4\< d c b | a8 b c d e4 fis\! | g2 d | b1 \break
  c4\f b a g | fis8 g a b c4 e, | d2 fis4 a | g1 \bar "|."
}
