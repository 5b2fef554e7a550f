#include "rotate_bytes.h"

#include <numeric>

int RotateBytes(char* p, int a, int b)
{
    if (a <= 0 || b <= 0)
        return 0;
    const int n = a + b;
    // The byte that lands at `to` comes from `to + a`, modulo n; the moves
    // split into gcd(a, n) cycles.
    const int cycles = std::gcd(a, n);
    for (int start = 0; start < cycles; ++start) {
        const char first = p[start];
        int to = start;
        for (;;) {
            int from = to + a;
            if (from >= n)
                from -= n;
            if (from == start)
                break;
            p[to] = p[from];
            to = from;
        }
        p[to] = first;
    }
    return 1;
}
