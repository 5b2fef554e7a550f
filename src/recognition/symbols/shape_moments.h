#pragma once
// ShapeMoments: the moment record of the ink in one rectangle of the page,
// and the six Hu invariants the dynamics and sign recognisers compare.
//
// Pixel (left + j, top + i) of the rectangle has the normalised coordinates
// x = (j - w/2) / R and y = (i - h/2) / R, with w = right - left,
// h = bottom - top (w/2 and h/2 integer halves) and R = sqrt(w*w + h*h) / 2;
// M(p, q) is the mean of x^p y^q over the black pixels. Every moment is 0
// when the rectangle holds no black pixel or is narrower or lower than 2.
// The black pixels are read as column runs, column by column from the left,
// each column from the top.

class CRecognitionPage;

// Whether the ink of a column run that begins above the rectangle's top (a
// stroke entering it from above, such as a stem ending over a mark) is
// measured.
enum class StrokesFromAbove { Measured, LeftOut };

class ShapeMoments
{
public:
    // Every field 0, m00 1.
    void Clear();
    // Measures the rectangle [left, right) x [top, bottom) of `page`: the
    // area, the raw moments up to order 3 (one pass over the black runs),
    // the centroid and the central moments.
    void Compute(const CRecognitionPage& page, int left, int top, int right, int bottom,
                 StrokesFromAbove above = StrokesFromAbove::Measured);
    // Hu invariant k of 1..6 (the last five under a square root); 0 for another k.
    double I(int k) const;
    double I1() const { return I(1); }
    double I2() const { return I(2); }
    // M(p, q) of the rectangle last computed, in a pass of its own.
    double M(const CRecognitionPage& page, int p, int q) const;

    double m_dRadius = 0.0;
    double m_dCentroidX = 0.0;
    double m_dCentroidY = 0.0;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int m_nArea = 0;
    double m_d00 = 1.0;
    double m_dM11 = 0.0;
    double m_dM20 = 0.0;
    double m_dM02 = 0.0;
    double m_dM03 = 0.0;
    double m_dM30 = 0.0;
    double m_dM12 = 0.0;
    double m_dM21 = 0.0;
    double m_dMu11 = 0.0;
    double m_dMu20 = 0.0;
    double m_dMu02 = 0.0;
    double m_dMu21 = 0.0;
    double m_dMu12 = 0.0;
    double m_dMu30 = 0.0;
    double m_dMu03 = 0.0;

private:
    bool Measurable() const;
};
