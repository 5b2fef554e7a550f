#pragma once
// CServiceSlot: one process-wide hook through which a lower layer reaches
// code above it (a message box, a dialog, a measuring device context, a
// later subsystem's handlers). The program installs a value at start-up;
// until it does, and after it is reset, the slot answers with its default,
// which does the least that is still correct (nothing, or the built-in
// behaviour its header names).
//
// `T` is an interface pointer or a callable: anything that is empty when
// value-initialised and tests false when empty (a raw pointer, a function
// pointer, a std::function). Every slot is listed, with what fills it, in
// app/service_slots.h.
//
// Slots are used on the UI thread only; a hook read from another thread
// keeps its own atomic instead.

#include <utility>

namespace platform
{

template <class T> class CServiceSlot
{
public:
    CServiceSlot() = default;
    // `fallback` answers while nothing is installed.
    explicit CServiceSlot(T fallback) : m_Default(std::move(fallback)) {}
    CServiceSlot(const CServiceSlot&) = delete;
    CServiceSlot& operator=(const CServiceSlot&) = delete;

    // Installs `value` (an empty one puts the default back) and returns what
    // was installed before, empty when the default was answering.
    T Set(T value) { return std::exchange(m_Installed, std::move(value)); }
    void Reset() { m_Installed = T{}; }

    bool IsSet() const { return static_cast<bool>(m_Installed); }
    // The installed value, or the default while none is.
    const T& Get() const { return IsSet() ? m_Installed : m_Default; }
    // What is installed; empty while the default answers.
    const T& Installed() const { return m_Installed; }

    // Installs a value for its own lifetime and then puts back whatever was
    // installed before it (tests, and code that borrows a slot for a while).
    class [[nodiscard]] CScope
    {
    public:
        CScope(CServiceSlot& slot, T value) : m_Slot(slot), m_Previous(slot.Set(std::move(value)))
        {
        }
        ~CScope() { m_Slot.Set(std::move(m_Previous)); }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CServiceSlot& m_Slot;
        T m_Previous;
    };
    CScope Override(T value) { return CScope(*this, std::move(value)); }

private:
    T m_Installed{};
    T m_Default{};
};

} // namespace platform
