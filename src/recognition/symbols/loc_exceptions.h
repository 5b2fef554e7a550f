#pragma once
// The exceptions of the localizers: a bad index, a missing object, a full
// store or an unusable rectangle, reported by throwing a small record.
//
// Two roots, on purpose not one:
// - CLocExc and its eleven types are outcomes of the page: the loops over
//   staves, stems and candidates catch `const CLocExc&`, drop the one item
//   and go on with the next.
// - CLocExc_BadNum and its four types report an index outside a store's
//   range. The callers keep their indices in range by construction, so
//   these are guards: a handler for CLocExc does not take them, and only a
//   handler that names one of them does.
//
// Everything is thrown by value, so a swallowed exception costs nothing
// that outlives its handler. GetDescription is for diagnosis only; nothing
// in the recognition reads it.

#include "platform/rect.h"

#include <string>

class CLocExc
{
public:
    virtual ~CLocExc() = default;
    virtual std::string GetDescription() const = 0;

protected:
    CLocExc() = default;
    CLocExc(const CLocExc&) = default;
    CLocExc& operator=(const CLocExc&) = default;
};

// An index outside 0..count-1 of a candidate list.
class CLocExc_BadNum
{
public:
    explicit CLocExc_BadNum(int index) : m_nIndex(index) {}
    virtual ~CLocExc_BadNum() = default;
    virtual std::string GetDescription() const;
    int Index() const { return m_nIndex; }

protected:
    std::string Describe(const char* name) const;

private:
    int m_nIndex;
};

// A stave index outside 0..63, or a stave not allocated.
class CLocExc_BadNumStave : public CLocExc_BadNum
{
public:
    explicit CLocExc_BadNumStave(int index) : CLocExc_BadNum(index) {}
    std::string GetDescription() const override;
};

// A stem index outside a stave's store, or an entry outside a cross link.
class CLocExc_BadNumStem : public CLocExc_BadNum
{
public:
    explicit CLocExc_BadNumStem(int index) : CLocExc_BadNum(index) {}
    std::string GetDescription() const override;
};

// A head index outside a stem's 16 head slots.
class CLocExc_BadNumNote : public CLocExc_BadNum
{
public:
    explicit CLocExc_BadNumNote(int index) : CLocExc_BadNum(index) {}
    std::string GetDescription() const override;
};

// A transfer buffer asked for outside 0..10.
class CLocExc_BadStaveParamsTrBufNum : public CLocExc_BadNum
{
public:
    explicit CLocExc_BadStaveParamsTrBufNum(int index) : CLocExc_BadNum(index) {}
    std::string GetDescription() const override;
};

// The CLocExc types that carry nothing differ only in their text.
#define ORVANTA_PLAIN_LOC_EXC(Name)                                                                \
    class Name : public CLocExc                                                                    \
    {                                                                                              \
    public:                                                                                        \
        std::string GetDescription() const override { return #Name; }                              \
    };

// The stave parameters hold no transfer-buffer table.
ORVANTA_PLAIN_LOC_EXC(CLocExc_BadStaveParamsTrBuf)
// No staff record, or fewer than 2 breakpoints, where the staff's ends are needed.
ORVANTA_PLAIN_LOC_EXC(CLocExc_BadStaveParamsCut)
// Stem candidates loaded into a stave whose parameters were never set.
ORVANTA_PLAIN_LOC_EXC(CLocExc_BadStaveParams)
// A stave store could not be allocated.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoMemory)
// A stave already holds its most stems.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoEmptyStem)
// A beam link holds no stems.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoStemsInBeam)
// Every head slot of a stem is taken.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoEmptyNote)
// A stem has no taken head slot where one is needed.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoTakenNote)
// Every trial slot of a stem is taken.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NoEmptyNoteTry)
// A beam slot of a stem is empty where a beam is needed.
ORVANTA_PLAIN_LOC_EXC(CLocExc_NotRecognizedBeam)

#undef ORVANTA_PLAIN_LOC_EXC

// A rectangle that must not be empty is empty.
class CLocExc_BadRect : public CLocExc
{
public:
    explicit CLocExc_BadRect(const LRect& rect) : m_Rect(rect) {}
    std::string GetDescription() const override;
    const LRect& Rect() const { return m_Rect; }

private:
    LRect m_Rect;
};

// A work buffer of the sign-candidate dispatcher could not be allocated.
// Of neither root: only a handler that names it takes it.
class CLocLostLocalizerAllocateError
{
};
