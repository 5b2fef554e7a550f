#pragma once
// Refreshes after an edit that can move where measures begin anywhere
// between two positions of a score part (barlines, clefs, signatures,
// markings inserted, moved or deleted): the measure events of the range
// made again and its measures converted. UI thread only.

#include <cstdint>

struct ConversionState;
struct ScoreContext;

// One end of a range: a record of a staff (a stave index, or a staff id
// with the range's by-id flag) in a system of a page of a score part.
struct SymbolPosition {
    int staff = 0;
    std::int32_t offset = 0;
    int system = 0;
    int page = 0;
    int scorePart = 0;
};

// Converts the measures from the one that holds `start` to the one that
// holds `end`, in the conversion of the score kept in `state`. A negative
// start offset -x names the measure that ends at the record at x; a
// negative end offset runs to the end of the staff's measure chain, and a
// negative end system or page then to the end of the score part. 1 when
// done; 0 while sync is off, for two score parts, or when a position
// cannot be reached.
int RefreshMidiForSymbol(ConversionState& state, ScoreContext* context, int cursor,
                         const SymbolPosition& start, const SymbolPosition& end, bool byId);
