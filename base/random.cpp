// The demo's one sequence of pseudo-random numbers, as glibc's rand() draws it.
#include "base/random.h"

#include <cstddef>

namespace base {

namespace {

RandomState make_state(uint32_t seed)
{
    RandomState s;
    // The state is filled by the minimal standard generator, 16807 x word mod (2^31 - 1), in
    // Schrage's form with signed 32-bit arithmetic (so any seed gives what srand(seed) gives).
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    s.words[0] = static_cast<uint32_t>(word);
    for (int32_t i = 1; i < 31; ++i) {
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        s.words[static_cast<size_t>(i)] = static_cast<uint32_t>(word);
    }
    return s;
}

int32_t next(RandomState& s)
{
    uint32_t& sum = s.words[static_cast<size_t>(s.front)];
    sum += s.words[static_cast<size_t>(s.rear)];
    if (++s.front == 31) s.front = 0;
    if (++s.rear == 31) s.rear = 0;
    return static_cast<int32_t>(sum >> 1);
}

RandomState seeded(uint32_t seed)
{
    RandomState s = make_state(seed);
    for (int32_t i = 0; i < 310; ++i) next(s);
    return s;
}

RandomState state = seeded(1);

}  // namespace

int32_t random_next() { return next(state); }

void random_reset() { state = seeded(1); }

void random_seed(uint32_t seed) { state = seeded(seed); }

StateRegion random_state_region() { return {"random", bytes_of(state)}; }

}  // namespace base
