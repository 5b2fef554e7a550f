% Three A6 pages holding one, two and three systems of one staff.
\version "2.24.0"
#(set-default-paper-size "a6")
\paper {
  indent = 0
  ragged-bottom = ##t
  ragged-last = ##f
}
\header { tagline = ##f }
\relative c'' {
  \clef treble \time 3/4
  c4 b a | g2. | f4 e d | c2. \pageBreak
  d4 e f | g2. | a4 g f | e2. \break
  e4 f g | a2. | b4 a g | c2. \pageBreak
  c4 b a | g2. | f4 e d | c2. \break
  d4 e f | g2. | a4 b c | d2. \break
  c4 g e | c2. | e4 d c | c2. \bar "|."
}
