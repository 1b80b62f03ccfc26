// Working sums of one hand-crafted evaluation, indexed by colour (black 0,
// white 1): reset at its start, filled by its stages, read by the assembly.
#pragma once

struct king_attack_counter {
  int attackers;     // knights, bishops, rooks and queens reaching the enemy king's zone
  int attack_units;  // knight 1, bishop 1, rook 2, queen 4
};

extern int mg_score[2];
extern int eg_score[2];
extern int contact_score[2];
extern king_attack_counter king_attack_counters[2];  // by attacking colour
extern int invasion_count[2];                        // pieces standing in the enemy half
extern int invasion_weight[2];                       // knight and bishop 1, rook 2, queen 4
extern int bishop_shade[2];                          // square shade of the side's last bishop in list order
