// Wrapping 32-bit arithmetic for the fixed-point code, and remainders that never go negative.
// The fixed-point sums and products are 32-bit by definition; ones that overflow (only with data
// outside the stated limits) wrap around instead of being undefined.
#pragma once
#include <cstdint>
#include <type_traits>

namespace base {

constexpr int32_t wmul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wadd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wsub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The remainder of v by m > 0 in 0 .. m - 1, whatever the sign of v: the same as % for the
// non-negative values a running demo produces, and still an index inside its table otherwise.
template <typename T>
constexpr T wrap(T v, std::type_identity_t<T> m)
{
    const T r = v % m;
    return r < 0 ? r + m : r;
}

}  // namespace base
