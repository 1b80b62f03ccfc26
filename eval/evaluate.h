// Evaluation entry point, the evaluation cache, the material sums and the
// switch between the network and the other evaluations.
#pragma once
#include <cstdint>
#include "eval/eval_cache.h"
#include "eval/material_sums.h"

// The lazy evaluation's margin, learned from the errors of its estimates
// (their sum and count): it starts at initial_lazy_margin.
constexpr int initial_lazy_margin = 300;
extern int lazy_margin;
extern uint64_t lazy_error_sum;
extern uint64_t lazy_error_count;

int evaluate(int alpha, int beta);
// Turns the network evaluation on or off. On a change the quick
// evaluation's sums are rebuilt from the board (moves keep them only while
// the network is off) and the evaluation cache is emptied (it holds results
// of the evaluation that was in use).
void set_evaluation_mode(int network_on);
// The network's score of the current position for the side to move.
int evaluate_network();
// The "Use NNUE" switch: the evaluation mode, with the compiled-in network
// taken up when none is loaded yet, and the dialect's message.
void set_use_nnue(int on);
// The evaluation's own tables, before the first evaluation: piece-square
// tables, material statistics and square distances.
void prepare_evaluation_tables();
