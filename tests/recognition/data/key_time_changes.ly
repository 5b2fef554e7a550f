% Key and time changes at barlines: two sharps to three flats (the sharps
% cancelled by naturals), four sharps to two, three sharps to C major (three
% naturals, no new key), a key and a time change at one barline; and a time
% signature straight after a key of two sharps, where the key ends.
\include "truth_attributes.ily"
\include "time_truth.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }

\score { \new Staff { \key d \major c''1 \key es \major c''1 } }
\score { \new Staff { \key e \major c''1 \key d \major c''1 } }
\score { \new Staff { \key a \major c''1 \key c \major c''1 } }
\score { \new Staff { \key g \major \numericTimeSignature \time 3/4 c''2.
                      \key f \major \time 4/4 c''1 } }
\score { \new Staff { \key d \major \numericTimeSignature \time 2/4 c''2 } }
