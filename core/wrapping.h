// Wrapping 32-bit arithmetic for the fixed-point code: its sums and products are 32-bit by
// definition, and ones that overflow (only with data outside the stated limits) wrap around
// instead of being undefined.
#pragma once
#include <cstdint>

namespace core {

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

}  // namespace core
