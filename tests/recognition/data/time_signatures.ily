% The time signatures page: one staff a line, each opening with a numeric
% time signature the digit reader knows, then common and cut time, a staff
% with a double barline and a time change at a barline. Included by
% time_signatures_16.ly, time_signatures_20.ly and time_signatures_26.ly
% after each sets its staff size. The truth of a time signature carries its
% fraction and style.
\include "truth_attributes.ily"
\include "time_truth.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }

\score { \new Staff { \numericTimeSignature \time 2/4 c''2 } }
\score { \new Staff { \numericTimeSignature \time 3/4 c''2. } }
\score { \new Staff { \numericTimeSignature \time 4/4 c''1 } }
\score { \new Staff { \numericTimeSignature \time 5/4 c''1 c''4 } }
\score { \new Staff { \numericTimeSignature \time 6/8 c''2. } }
\score { \new Staff { \numericTimeSignature \time 9/8 c''2. c''4. } }
\score { \new Staff { \numericTimeSignature \time 12/8 c''1. } }
\score { \new Staff { \numericTimeSignature \time 3/8 c''4. } }
\pageBreak
\score { \new Staff { \numericTimeSignature \time 2/2 c''1 } }
\score { \new Staff { \numericTimeSignature \time 3/2 c''1. } }
\score { \new Staff { \numericTimeSignature \time 6/4 c''1. } }
\score { \new Staff { \numericTimeSignature \time 12/16 c''2. } }
\score { \new Staff { \time 4/4 c''1 } }
\score { \new Staff { \time 2/2 c''1 } }
\score { \new Staff { \numericTimeSignature \time 4/4 c''1 \bar "||" c''1 \bar "||" c''1 } }
\score { \new Staff { \numericTimeSignature \time 3/4 c''2. \time 6/8 c''2. \time 2/4 c''2 } }
