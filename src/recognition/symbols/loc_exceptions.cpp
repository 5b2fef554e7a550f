/*
 * Builds the diagnostic texts as a type name with its payload in parentheses, such as
 * CLocExc_BadNumStem(300) or CLocExc_BadRect(10,20,10,40). The index types share Describe and pass
 * their own name as a literal, so renaming a class means changing its literal by hand too.
 */
#include "recognition/symbols/loc_exceptions.h"

std::string CLocExc_BadNum::Describe(const char* name) const
{
    return std::string(name) + "(" + std::to_string(m_nIndex) + ")";
}

std::string CLocExc_BadNum::GetDescription() const
{
    return Describe("CLocExc_BadNum");
}

std::string CLocExc_BadNumStave::GetDescription() const
{
    return Describe("CLocExc_BadNumStave");
}

std::string CLocExc_BadNumStem::GetDescription() const
{
    return Describe("CLocExc_BadNumStem");
}

std::string CLocExc_BadNumNote::GetDescription() const
{
    return Describe("CLocExc_BadNumNote");
}

std::string CLocExc_BadStaveParamsTrBufNum::GetDescription() const
{
    return Describe("CLocExc_BadStaveParamsTrBufNum");
}

std::string CLocExc_BadRect::GetDescription() const
{
    return "CLocExc_BadRect(" + std::to_string(m_Rect.left) + "," + std::to_string(m_Rect.top) + "," +
           std::to_string(m_Rect.right) + "," + std::to_string(m_Rect.bottom) + ")";
}
