% Marks the grobs whose places the page truth reads from the SVG, with the
% facts LilyPond itself knows about them (clef glyph, key alterations).
\version "2.24.0"
#(set-default-paper-size "a4")
\paper { indent = 0 tagline = ##f }

#(define (truth-class name) (list (cons 'class name)))
#(define (clef-truth grob)
   (list (cons 'class "Clef") (cons 'data-glyph (ly:grob-property grob 'glyph-name))))
#(define (key-truth name)
   (lambda (grob)
     (let* ((alts (ly:grob-property grob 'alteration-alist))
            (sharps (length (filter (lambda (a) (> (cdr a) 0)) alts)))
            (flats (length (filter (lambda (a) (< (cdr a) 0)) alts))))
       (list (cons 'class name)
             (cons 'data-sharps (number->string sharps))
             (cons 'data-flats (number->string flats))))))

\layout {
  \context { \Staff
    \override StaffSymbol.output-attributes = #(truth-class "StaffSymbol")
    \override BarLine.output-attributes = #(truth-class "BarLine")
    \override Clef.output-attributes = #clef-truth
    \override KeySignature.output-attributes = #(key-truth "KeySignature")
    \override KeyCancellation.output-attributes = #(key-truth "KeyCancellation")
  }
  \context { \Score
    \override SpanBar.output-attributes = #(truth-class "SpanBar")
    \override SystemStartBar.output-attributes = #(truth-class "SystemStartBar")
    \override SystemStartBrace.output-attributes = #(truth-class "SystemStartBrace")
    \override SystemStartBracket.output-attributes = #(truth-class "SystemStartBracket")
  }
}
