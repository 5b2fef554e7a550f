// The six shape features of a dynamics candidate.
#include "recognition/localizers/dynamics_recognizer.h"

#include "recognition/symbols/shape_moments.h"

void CDynamicsRecognizer::ComputeFeatures(const LRect& rect)
{
    ShapeMoments moments;
    moments.Clear();
    // A stem ending over the mark, which the trim stopped at, is no ink of it.
    moments.Compute(m_page, rect.left, rect.top, rect.right, rect.bottom, StrokesFromAbove::LeftOut);
    for (int k = 1; k <= 6; ++k)
        m_Features.f[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(moments.I(k) * 1000.0);
    m_Features.area = moments.m_nArea;
}
