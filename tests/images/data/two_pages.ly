% Two A6 pages of one staff each, for the PDF conversion.
\version "2.24.0"
#(set-default-paper-size "a6")
\paper { indent = 0 ragged-bottom = ##t }
\header { tagline = ##f }
\relative c'' {
  \clef treble \time 4/4
  c4 d e f | g1 \pageBreak
  f4 e d c | c1 \bar "|."
}
