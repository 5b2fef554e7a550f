#pragma once
// A fraction of two unsigned 32-bit numbers, kept as it is given (never
// reduced behind the caller's back): durations and start times in whole
// notes.
//
// Comparisons, sums and products are exact: both sides are brought over a
// common denominator, or multiplied, in 64-bit (and wider) numbers, so
// nothing wraps. A zero denominator on either side never divides: the
// comparison answers false and a sum or a reduction leaves the value as it
// was.

#include <cstdint>

class CRational
{
public:
    CRational() = default;
    CRational(std::uint32_t num, std::uint32_t den) : m_dwNum(num), m_dwDen(den) {}

    std::uint32_t Num() const { return m_dwNum; }
    std::uint32_t Den() const { return m_dwDen; }

    // {num x other.num, den x other.den}, not reduced while its terms fit 32
    // bits and reduced first when they would not. A product that does not
    // fit even reduced is 0/0, which no comparison or sum takes: never a
    // wrapped value.
    CRational Multiply(const CRational& other) const;
    // this = this x other as Multiply gives it; false, and no change, when
    // the product does not fit.
    bool MultiplyBy(const CRational& other);

    // The greatest common divisor; Gcd(0, b) = b and Gcd(a, 0) = a.
    static std::uint32_t Gcd(std::uint32_t a, std::uint32_t b);
    static std::uint64_t Gcd64(std::uint64_t a, std::uint64_t b);

    // Divides both terms by their greatest common divisor; true when that
    // was more than 1. False, and no change, when it was 1 or the
    // denominator is 0.
    bool Reduce();
    void Invert();

    bool Equals(std::uint32_t num, std::uint32_t den) const;
    bool IsGreaterThan(std::uint32_t num, std::uint32_t den) const;
    bool IsLessThan(std::uint32_t num, std::uint32_t den) const;

    // this = this + num/den over the least common denominator, not reduced;
    // when those terms would not fit 32 bits the sum is reduced first. False,
    // and no change, when a denominator is 0 or even the reduced sum does
    // not fit.
    bool Add(std::uint32_t num, std::uint32_t den);

private:
    std::uint32_t m_dwNum = 0;
    std::uint32_t m_dwDen = 1;
};

// {n x value.num, value.den}, as CRational::Multiply gives it.
CRational MultiplyRational(std::uint32_t n, const CRational& value);
