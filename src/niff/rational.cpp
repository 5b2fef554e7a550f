#include "niff/rational.h"

#include <limits>

namespace
{

// Cross products of two 32-bit terms fit 64 bits; a sum of two needs more.
using Wide = unsigned __int128;

constexpr std::uint64_t kMaxTerm = std::numeric_limits<std::uint32_t>::max();

// The fraction num/den of 64-bit terms, reduced when either would not fit
// 32 bits; 0/0 when even the reduced terms do not.
CRational fitted(std::uint64_t num, std::uint64_t den)
{
    if (num > kMaxTerm || den > kMaxTerm) {
        const std::uint64_t divisor = CRational::Gcd64(num, den);
        if (divisor > 1) {
            num /= divisor;
            den /= divisor;
        }
        if (num > kMaxTerm || den > kMaxTerm)
            return {0, 0};
    }
    return {std::uint32_t(num), std::uint32_t(den)};
}

} // namespace

CRational CRational::Multiply(const CRational& other) const
{
    return fitted(std::uint64_t(m_dwNum) * other.m_dwNum, std::uint64_t(m_dwDen) * other.m_dwDen);
}

bool CRational::MultiplyBy(const CRational& other)
{
    const CRational product = Multiply(other);
    if (product.m_dwDen == 0 && m_dwDen != 0 && other.m_dwDen != 0)
        return false;
    *this = product;
    return true;
}

std::uint32_t CRational::Gcd(std::uint32_t a, std::uint32_t b)
{
    return std::uint32_t(Gcd64(a, b));
}

std::uint64_t CRational::Gcd64(std::uint64_t a, std::uint64_t b)
{
    // Euclid's remainders: repeated subtraction took up to 2^32 steps.
    while (b != 0) {
        const std::uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

bool CRational::Reduce()
{
    if (m_dwDen == 0)
        return false;
    const std::uint32_t divisor = Gcd(m_dwNum, m_dwDen);
    if (divisor == 1)
        return false;
    m_dwNum /= divisor;
    m_dwDen /= divisor;
    return true;
}

void CRational::Invert()
{
    const std::uint32_t num = m_dwNum;
    m_dwNum = m_dwDen;
    m_dwDen = num;
}

// Cross multiplication orders the two fractions exactly as bringing them over
// their least common multiple does.
bool CRational::Equals(std::uint32_t num, std::uint32_t den) const
{
    if (m_dwDen == 0 || den == 0)
        return false;
    return std::uint64_t(m_dwNum) * den == std::uint64_t(num) * m_dwDen;
}

bool CRational::IsGreaterThan(std::uint32_t num, std::uint32_t den) const
{
    if (m_dwDen == 0 || den == 0)
        return false;
    return std::uint64_t(m_dwNum) * den > std::uint64_t(num) * m_dwDen;
}

bool CRational::IsLessThan(std::uint32_t num, std::uint32_t den) const
{
    if (m_dwDen == 0 || den == 0)
        return false;
    return std::uint64_t(m_dwNum) * den < std::uint64_t(num) * m_dwDen;
}

bool CRational::Add(std::uint32_t num, std::uint32_t den)
{
    if (m_dwDen == 0 || den == 0)
        return false;
    const std::uint64_t common = std::uint64_t(m_dwDen) / Gcd(m_dwDen, den) * den;
    Wide sumNum = Wide(m_dwNum) * (common / m_dwDen) + Wide(num) * (common / den);
    std::uint64_t sumDen = common;
    if (sumNum > kMaxTerm || sumDen > kMaxTerm) {
        // The sum over a 64-bit denominator: its greatest common divisor
        // with a numerator of up to 65 bits is found from the remainder.
        const std::uint64_t divisor = Gcd64(std::uint64_t(sumNum % sumDen), sumDen);
        sumNum /= divisor;
        sumDen /= divisor;
        if (sumNum > kMaxTerm || sumDen > kMaxTerm)
            return false;
    }
    m_dwNum = std::uint32_t(sumNum);
    m_dwDen = std::uint32_t(sumDen);
    return true;
}

CRational MultiplyRational(std::uint32_t n, const CRational& value)
{
    return fitted(std::uint64_t(n) * value.Num(), value.Den());
}
