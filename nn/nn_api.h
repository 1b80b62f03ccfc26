/* The network evaluator's exported interface, usable from C and C++.
 * Squares 0..63 with a1 = 0, h1 = 7, h8 = 63; colours 0 white, 1 black;
 * piece types 0 pawn .. 5 king. An accumulator is any 4,096-byte buffer
 * (int16 [2][1024], white's view first), no alignment needed. A type,
 * colour or square out of range, or a null accumulator, leaves the
 * accumulator as it is; nn_evaluate answers 0 for a null accumulator or a
 * side other than 0 or 1. */
#ifndef VELMORA_NN_API_H
#define VELMORA_NN_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct nn_accumulator;

int nn_load(const char* path);
int nn_load_from_memory(const void* data, size_t size);
int nn_convert(void);
void nn_init_accumulator(struct nn_accumulator* acc);
void nn_add_piece(struct nn_accumulator* acc, int type, int colour, int square);
void nn_del_piece(struct nn_accumulator* acc, int type, int colour, int square);
void nn_mov_piece(struct nn_accumulator* acc, int type, int colour, int from, int to);
int nn_update_all_pieces(struct nn_accumulator* acc, const uint64_t white[6], const uint64_t black[6]);
int nn_evaluate(const struct nn_accumulator* acc, int side);

#ifdef __cplusplus
}
#endif

#endif
