// Exact fractions: reduction, sums over the least common denominator, and
// comparisons that keep their order however large the terms.

#include "niff/rational.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

struct ReduceCase {
    CRational value;
    bool changed;
    CRational reduced;
};

TEST(RationalReduce, DividesByTheGreatestCommonDivisor)
{
    const ReduceCase cases[] = {
        {{6, 8}, true, {3, 4}},
        {{3, 4}, false, {3, 4}},
        {{0, 5}, true, {0, 1}},
        {{kMax, kMax}, true, {1, 1}},
        // A zero denominator never divides.
        {{6, 0}, false, {6, 0}},
        {{0, 0}, false, {0, 0}},
    };
    for (const ReduceCase& c : cases) {
        CRational value = c.value;
        EXPECT_EQ(value.Reduce(), c.changed) << c.value.Num() << "/" << c.value.Den();
        EXPECT_EQ(value.Num(), c.reduced.Num());
        EXPECT_EQ(value.Den(), c.reduced.Den());
    }
}

TEST(RationalGcd, EuclidAnswersAtOnce)
{
    EXPECT_EQ(CRational::Gcd(0, 7), 7u);
    EXPECT_EQ(CRational::Gcd(7, 0), 7u);
    EXPECT_EQ(CRational::Gcd(12, 18), 6u);
    EXPECT_EQ(CRational::Gcd(18, 12), 6u);
    // Repeated subtraction took 2^32 - 2 steps here.
    EXPECT_EQ(CRational::Gcd(1, kMax), 1u);
    EXPECT_EQ(CRational::Gcd(kMax, 1), 1u);
    EXPECT_EQ(CRational::Gcd(kMax - 1, kMax - 3), 2u);
}

struct AddCase {
    CRational start;
    std::uint32_t num, den;
    bool added;
    CRational sum;
};

TEST(RationalAdd, SumsOverTheLeastCommonDenominator)
{
    const AddCase cases[] = {
        {{1, 4}, 1, 8, true, {3, 8}},
        {{1, 6}, 1, 4, true, {5, 12}},
        // Not reduced while the terms fit.
        {{1, 4}, 1, 4, true, {2, 4}},
        // Terms past 32 bits: the sum is reduced first.
        {{1u << 30, 1u << 31}, 1u << 30, 3u << 30, true, {5, 6}},
        {{kMax, 2}, 3, 2, true, {(1u << 31) + 1, 1}},
        // Nothing fits even reduced: the value is kept.
        {{kMax, 1}, 1, 1, false, {kMax, 1}},
        {{1, kMax}, 1, kMax - 1, false, {1, kMax}},
        // A zero denominator never divides.
        {{1, 0}, 1, 2, false, {1, 0}},
        {{1, 2}, 1, 0, false, {1, 2}},
    };
    for (const AddCase& c : cases) {
        CRational value = c.start;
        EXPECT_EQ(value.Add(c.num, c.den), c.added)
            << c.start.Num() << "/" << c.start.Den() << " + " << c.num << "/" << c.den;
        EXPECT_EQ(value.Num(), c.sum.Num());
        EXPECT_EQ(value.Den(), c.sum.Den());
    }
}

struct CompareCase {
    CRational value;
    std::uint32_t num, den;
    bool equal, greater, less;
};

TEST(RationalCompare, KeepsTheOrderNearTheLargestTerms)
{
    const CompareCase cases[] = {
        {{1, 2}, 2, 4, true, false, false},
        {{3, 4}, 2, 3, false, true, false},
        {{2, 3}, 3, 4, false, false, true},
        // Products past 32 bits: a wrapping comparison got these wrong.
        {{kMax, kMax - 1}, kMax - 1, kMax - 2, false, false, true},
        {{kMax - 1, kMax}, kMax - 2, kMax - 1, false, true, false},
        {{kMax, 1}, kMax - 1, 1, false, true, false},
        {{1, kMax}, 1, kMax - 1, false, false, true},
        {{kMax, kMax}, 1, 1, true, false, false},
        // A zero denominator answers false to everything.
        {{1, 0}, 1, 0, false, false, false},
        {{1, 2}, 1, 0, false, false, false},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.Num() << "/" << c.value.Den() << " against "
                                        << c.num << "/" << c.den);
        EXPECT_EQ(c.value.Equals(c.num, c.den), c.equal);
        EXPECT_EQ(c.value.IsGreaterThan(c.num, c.den), c.greater);
        EXPECT_EQ(c.value.IsLessThan(c.num, c.den), c.less);
    }
}

TEST(RationalMultiply, MultipliesTermByTerm)
{
    CRational value(2, 3);
    const CRational product = value.Multiply({3, 4});
    EXPECT_EQ(product.Num(), 6u);
    EXPECT_EQ(product.Den(), 12u);
    value.MultiplyBy({5, 7});
    EXPECT_EQ(value.Num(), 10u);
    EXPECT_EQ(value.Den(), 21u);
    const CRational triple = MultiplyRational(3, {1, 8});
    EXPECT_EQ(triple.Num(), 3u);
    EXPECT_EQ(triple.Den(), 8u);
    value.Invert();
    EXPECT_EQ(value.Num(), 21u);
    EXPECT_EQ(value.Den(), 10u);
}

struct ProductCase {
    CRational value;
    CRational by;
    bool fits;
    CRational product;
};

// Terms past 32 bits are reduced first; a product that does not fit even
// then is refused whole, never wrapped.
TEST(RationalMultiply, ProductsPastThirtyTwoBitsAreReducedOrRefused)
{
    const ProductCase cases[] = {
        // Not reduced while the terms fit.
        {{2, 4}, {3, 6}, true, {6, 24}},
        // 2^16 x 2^16 does not fit 32 bits; reduced it does.
        {{1u << 16, 3}, {1u << 16, 1u << 20}, true, {1u << 12, 3}},
        {{kMax, 2}, {2, kMax}, true, {1, 1}},
        // Nothing fits: refused (a wrapping product gave 0/1 here).
        {{1u << 16, 1}, {1u << 16, 1}, false, {0, 0}},
        {{1, kMax}, {1, kMax}, false, {0, 0}},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.Num() << "/" << c.value.Den() << " x "
                                        << c.by.Num() << "/" << c.by.Den());
        const CRational product = c.value.Multiply(c.by);
        EXPECT_EQ(product.Num(), c.product.Num());
        EXPECT_EQ(product.Den(), c.product.Den());
        CRational value = c.value;
        EXPECT_EQ(value.MultiplyBy(c.by), c.fits);
        EXPECT_EQ(value.Num(), c.fits ? c.product.Num() : c.value.Num());
        EXPECT_EQ(value.Den(), c.fits ? c.product.Den() : c.value.Den());
    }
    const CRational many = MultiplyRational(1u << 16, {1u << 16, 1u << 4});
    EXPECT_EQ(many.Num(), 1u << 28);
    EXPECT_EQ(many.Den(), 1u);
    const CRational tooMany = MultiplyRational(kMax, {kMax, 1});
    EXPECT_EQ(tooMany.Den(), 0u) << "refused, not " << tooMany.Num() << "/" << tooMany.Den();
}

} // namespace
