#include "midi/conversion/conversion_state.h"

ConversionState& TheConversionState()
{
    static ConversionState state;
    return state;
}
