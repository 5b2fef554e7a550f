% Second reading of D0392410-1.256.png, made apart from the first, in relative pitch.
\version "2.24.0"
\score {
  <<
    \new Staff \with { \RemoveAllEmptyStaves } \relative c'' {
      \time 4/4
      s1*4 \break s1*4 \break
      r8 a c4. a8 gis b | a4 r8 b f'2~ | f8 d b a gis gis r gis | cis8 gis a fis b4. ais8 | \break
      a8 fis e4 r4 r8 fis | gis2 r2 | R1 | r4 b e dis |
    }
    \new PianoStaff <<
      \new Staff <<
        \new Voice = "1" \relative c' { \voiceOne
          r8 e4 f8 e a, b4~ | b4 s2. | f'8 e <gis b d>4~ q8 b gis e | d8 <d gis b>4~ q8 r d e f |
          f8 d r4 r8 d e f | b8 f e d16 c b8 d f a | b8 a4 a a a8~ | a4. gis8 <gis b>4 r |
          r4 r8 a e c b d | c8 e a <gis b>~ q <gis b d> <gis b> <e gis> |
          <e gis>8 <e gis b> <d e gis> <c e a> gis'4. <dis fis>8 |
          <cis e>8 <e gis> <b fis' a> fis' b4. ais8 |
          <b, fis' a>8 fis' e4 fis e8 fis | gis4 s4 a2 |
          <b, e gis>4~ q16 b e fisis <e gis>8 <e gis b> <b dis fis a>4 |
          <b e gis>4~ q16 b e fisis <b, e gis>8 <e gis b> <b dis fis a>4 |
        }
        \new Voice = "2" \relative c' { \voiceTwo
          s1*6 | <c e>2 <c dis fis> | <d f>2 <d e>4 s | s1*2 |
          s2 e8 cis bis <dis fis> | s2 dis8 e <dis fis> r | s2 bis8 dis cis4 |
          <bis dis>4 <cis e> q <c dis fis> | s1*2 |
        }
      >>
      \new Staff <<
        \clef bass
        \new Voice = "1" \relative c' { \voiceOne
          <a, a'>2. gis'8 f | gis4 s2. | <e gis b d>4 r8 gis b r r4 | r4 r8 e, gis r r4 |
          r4 <gis, gis'> <b b'> r | s2 f'2 | e2 <e, e'> | b''2 b4 r |
          r2 r4 e,~ | e4. r8 e2~ | <e, e'>2~ q4 dis'8 bis | cis4 dis b r |
          s4 <e gis b> a2 | gis,4. gis'8 fis4 <b, fis'> |
          e,16 b' e fisis gis4 r r8 b, | e,16 b' e fisis gis4 r r8 b, |
        }
        \new Voice = "2" \relative c { \voiceTwo
          s1 | e4 g,16 b e gis b, e gis b e, gis b d | s1*3 |
          <b, e gis>4 <c e a> d b | s1 | <e, e'>2. s4 | s2. b'8 gis | a4. s8 s2 | s1*2 |
          dis4 e8 cisis dis bis c a | s1*3 |
        }
        \new Voice = "3" \relative c' { \voiceThree
          s1*4 | s8 <gis b>8 s2. | s1*7 | s8 <a b>8 s2. | s1*3 |
        }
      >>
    >>
  >>
}
