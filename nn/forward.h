// The network's forward pass: clipped accumulator -> 32 hidden units -> score.
#pragma once
#include "nn/accumulator.h"

extern "C" int nn_evaluate(const nn_accumulator* acc, int side);

// The forms of the forward pass; nn_evaluate uses the widest one the build
// targets, and every form gives the same integer.
int nn_evaluate_scalar(const nn_accumulator* acc, int side);
#if defined(__SSE4_1__)
int nn_evaluate_sse41(const nn_accumulator* acc, int side);
#endif
#if defined(__AVX2__)
int nn_evaluate_avx2(const nn_accumulator* acc, int side);
// Only on a processor with AVX-VNNI.
int nn_evaluate_avx_vnni(const nn_accumulator* acc, int side);
// Only on a processor with AVX-512 F, BW and VNNI.
int nn_evaluate_avx512_vnni(const nn_accumulator* acc, int side);
// The widest dot-product form the processor has: the AVX-512 VNNI form,
// else the AVX-VNNI form, else the AVX2 form (asked once, at the first
// call, and kept in x86_dot_product as 2, 1 or 0: -1 until then).
extern int x86_dot_product;
int nn_evaluate_avx2_best(const nn_accumulator* acc, int side);
#endif
#if defined(__aarch64__)
int nn_evaluate_neon(const nn_accumulator* acc, int side);
// Only on a processor with the dot-product extension.
int nn_evaluate_neon_dotprod(const nn_accumulator* acc, int side);
// The dot-product form when the processor has it (asked once, at the first
// call, and kept in neon_dot_product: -1 until then), else the NEON form.
extern int neon_dot_product;
int nn_evaluate_neon_best(const nn_accumulator* acc, int side);
#endif

// The last steps shared by every form: hidden unit from its layer-2 sum,
// and the score from the output sum.
inline int hidden_from_sum(int s) {
  if (s <= 0) return 0;
  const int h = s / 64;
  return h > 127 ? 127 : h;
}
inline int score_from_output(int o) {
  const int q = o / 64;
  // q x 1.5625 in single precision is exact for every reachable q, so the
  // integer form q x 25 / 16 (truncated) is the same value.
  return q * 25 / 16;
}

// The widest form the build targets.
inline int nn_forward_pass(const nn_accumulator* acc, int side) {
#if defined(__AVX2__)
  return nn_evaluate_avx2_best(acc, side);
#elif defined(__SSE4_1__)
  return nn_evaluate_sse41(acc, side);
#elif defined(__aarch64__)
  return nn_evaluate_neon_best(acc, side);
#else
  return nn_evaluate_scalar(acc, side);
#endif
}
