% A time signature's truth: its fraction, and its style (C for the common
% and cut time symbols, numbered for two numbers).
#(define (time-truth grob)
   (let ((fraction (ly:grob-property grob 'fraction))
         (style (ly:grob-property grob 'style)))
     (list (cons 'class "TimeSignature")
           (cons 'data-numerator (number->string (car fraction)))
           (cons 'data-denominator (number->string (cdr fraction)))
           (cons 'data-style (if (eq? style 'C) "C" "numbered")))))
\layout { \context { \Score \override TimeSignature.output-attributes = #time-truth } }
