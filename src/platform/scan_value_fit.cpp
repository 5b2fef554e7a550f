/*
 * Fits a requested number to a device's limits by the constraint's kind, keeping no state between
 * calls.
 */
#include "platform/scan_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform
{

std::int32_t FitScanValue(const ScanConstraint& constraint, std::int32_t value)
{
    switch (constraint.kind) {
    case ScanConstraint::Kind::Range:
        // std::clamp is undefined when its low end exceeds its high one, so reversed ends are
        // ordered first.
        return std::clamp(value, std::min(constraint.minimum, constraint.maximum),
                          std::max(constraint.minimum, constraint.maximum));
    case ScanConstraint::Kind::List: {
        if (constraint.values.empty())
            return value;
        std::int32_t best = constraint.values.front();
        // Widened to 64 bits because the difference of two 32-bit values can overflow 32.
        std::int64_t bestDistance = std::llabs(std::int64_t{value} - best);
        for (const std::int32_t allowed : constraint.values) {
            const std::int64_t distance = std::llabs(std::int64_t{value} - allowed);
            // For 250 in {300, 200} both are 50 away; 200 wins in either list order.
            if (distance < bestDistance || (distance == bestDistance && allowed < best)) {
                best = allowed;
                bestDistance = distance;
            }
        }
        return best;
    }
    case ScanConstraint::Kind::None:
        break;
    }
    return value;
}

} // namespace platform
