% Key changes that cancel a key: from four sharps, and from two flats, to
% C major, each after the first bar of its line, the naturals standing
% where the cancelled accidentals stood.
\include "truth_attributes.ily"

\score { \new Staff { \key e \major c''1 \key c \major c''1 } }
\score { \new Staff { \key bes \major c''1 \key c \major c''1 } }
