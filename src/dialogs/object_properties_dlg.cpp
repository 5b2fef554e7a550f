/*
 * Keeps the record's two values inside its range and in the order its flags ask for, and copies
 * values between the current, default and factory pairs.
 */
#include "dialogs/object_properties_dlg.h"

#include <algorithm>

void ObjectPropertiesDlg::ClampValues()
{
    nFirst = std::clamp(nFirst, nMinimum, nMaximum);
    nSecond = std::clamp(nSecond, nMinimum, nMaximum);
}

void ObjectPropertiesDlg::MoveFirst(int value)
{
    nFirst = std::clamp(value, nMinimum, nMaximum);
    // With bSecondAtLeastFirst and the values 20 and 60, moving the first to 80 takes the second
    // to 80 too, while 40 leaves it at 60.
    if ((bSecondAtLeastFirst && nSecond < nFirst) || (bFirstAtLeastSecond && nFirst < nSecond))
        nSecond = nFirst;
}

void ObjectPropertiesDlg::MoveSecond(int value)
{
    nSecond = std::clamp(value, nMinimum, nMaximum);
    if ((bSecondAtLeastFirst && nSecond < nFirst) || (bFirstAtLeastSecond && nFirst < nSecond))
        nFirst = nSecond;
}

void ObjectPropertiesDlg::BackToDefault()
{
    nFirst = nDefaultFirst;
    nSecond = nDefaultSecond;
    ClampValues();
    if (!bHideNone)
        bNone = bDefaultNone;
}

void ObjectPropertiesDlg::ResetDefaults()
{
    nDefaultFirst = nFactoryFirst;
    nDefaultSecond = nFactorySecond;
    bDefaultsReset = true;
    if (!bHideNone)
        bDefaultNone = false;
}
