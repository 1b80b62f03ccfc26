// The hand-crafted evaluation: its three stages (pawns, pieces and kings,
// assembly) with the final steps (tempo, endgame scaling, fifty-move
// damping) over the working sums.
#pragma once
#include "eval/hce_sums.h"

// Full hand-crafted score for the side to move. Reads the material sums
// that evaluate computes just before (compute_material_sums).
int evaluate_hce();

// Stages, in the order evaluate_hce runs them after resetting the sums.
void reset_hce_sums();
// Tapered totals of white and black with the untapered terms, king attack,
// contacts and the material-statistics term.
void assemble_hce(int* white_total, int* black_total);
// The totals made a score for the side to move: tempo, endgame scaling and
// fifty-move damping.
int finish_hce(int white_total, int black_total);
// Endgame scale category 0 (none) to 5 of the current material.
int scale_endgame();
