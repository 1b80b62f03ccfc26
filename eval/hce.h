// The hand-crafted evaluation: its working sums and its three stages
// (pawns, pieces and kings, assembly) with the final steps (tempo, endgame
// scaling, fifty-move damping).
#pragma once

struct king_attack_counter {
  int attackers;     // knights, bishops, rooks and queens reaching the enemy king's zone
  int attack_units;  // knight 1, bishop 1, rook 2, queen 4
};

// Working sums of one evaluation, indexed by colour (black 0, white 1).
extern int mg_score[2];
extern int eg_score[2];
extern int contact_score[2];
extern king_attack_counter king_attack_counters[2];  // by attacking colour
extern int invasion_count[2];   // pieces standing in the enemy half
extern int invasion_weight[2];  // knight and bishop 1, rook 2, queen 4
extern int bishop_shade[2];     // square shade of the side's last bishop in list order

// Full hand-crafted score for the side to move. Reads the material sums
// that evaluate computes just before (compute_material_sums).
int evaluate_hce();

// Stages, in the order evaluate_hce runs them after resetting the sums.
void reset_hce_sums();
void evaluate_pieces();
// Tapered totals of white and black with the untapered terms, king attack,
// contacts and the material-statistics term.
void assemble_hce(int* white_total, int* black_total);
// The totals made a score for the side to move: tempo, endgame scaling and
// fifty-move damping.
int finish_hce(int white_total, int black_total);
// Endgame scale category 0 (none) to 5 of the current material.
int scale_endgame();
