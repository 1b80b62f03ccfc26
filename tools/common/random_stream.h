// The pseudo-random stream of a data-generation worker: xorshift64*, seeded
// from the worker's seed, so that a worker's output depends on its seed only.
#pragma once
#include <cstdint>

struct random_stream {
  uint64_t state;
};

inline uint64_t next_random(random_stream* r) {
  r->state ^= r->state >> 12;
  r->state ^= r->state << 25;
  r->state ^= r->state >> 27;
  return r->state * 0x2545F4914F6CDD1DULL;
}

inline void seed_random(random_stream* r, uint64_t seed) {
  r->state = seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
  if (!r->state) r->state = 1;
  for (int i = 0; i < 8; ++i) next_random(r);
}

// 0 .. n - 1 (n >= 1).
inline int random_below(random_stream* r, int n) { return (int)((next_random(r) >> 33) % (uint64_t)n); }
