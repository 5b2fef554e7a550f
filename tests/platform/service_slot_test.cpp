// The one shape of every process-wide hook: a default that answers until a
// value is installed, and scopes that put back exactly what they found.

#include "platform/service_slot.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

struct Greeter {
    virtual ~Greeter() = default;
    virtual int Greet() { return 0; }
};

struct Loud : Greeter {
    explicit Loud(int value) : m_nValue(value) {}
    int Greet() override { return m_nValue; }
    int m_nValue;
};

} // namespace

// An interface slot answers with its default object until something is
// installed; Set returns what was installed (null for the default) and an
// empty value puts the default back.
TEST(ServiceSlot, InterfaceSlotFallsBackToItsDefault)
{
    Greeter none;
    platform::CServiceSlot<Greeter*> slot(&none);
    EXPECT_FALSE(slot.IsSet());
    EXPECT_EQ(slot.Get(), &none);
    EXPECT_EQ(slot.Installed(), nullptr);

    Loud one(1);
    EXPECT_EQ(slot.Set(&one), nullptr) << "the default is never handed out as installed";
    EXPECT_TRUE(slot.IsSet());
    EXPECT_EQ(slot.Get()->Greet(), 1);

    Loud two(2);
    EXPECT_EQ(slot.Set(&two), &one);
    EXPECT_EQ(slot.Set(nullptr), &two);
    EXPECT_EQ(slot.Get(), &none);

    slot.Set(&one);
    slot.Reset();
    EXPECT_FALSE(slot.IsSet());
    EXPECT_EQ(slot.Get(), &none);
}

// Nested scopes each put back what they found, the default included, and a
// plain Set inside a scope is undone when the scope ends.
TEST(ServiceSlot, ScopesPutBackWhatTheyFound)
{
    using Hook = std::function<int()>;
    platform::CServiceSlot<Hook> slot;
    EXPECT_FALSE(slot.Get()) << "a callable slot without a default answers empty";
    {
        const auto outer = slot.Override([] { return 1; });
        EXPECT_EQ(slot.Get()(), 1);
        {
            const auto inner = slot.Override([] { return 2; });
            EXPECT_EQ(slot.Get()(), 2);
            slot.Set([] { return 3; });
            EXPECT_EQ(slot.Get()(), 3);
        }
        EXPECT_EQ(slot.Get()(), 1);
        {
            const auto cleared = slot.Override({});
            EXPECT_FALSE(slot.IsSet()) << "a scope may take the value away for a while";
        }
        EXPECT_EQ(slot.Get()(), 1);
    }
    EXPECT_FALSE(slot.IsSet());
}
