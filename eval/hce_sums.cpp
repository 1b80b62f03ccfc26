/*
 * Defines the stages' sums as plain globals, so two evaluations cannot run at once.
 */
#include "eval/hce_sums.h"

int mg_score[2];
int eg_score[2];
int contact_score[2];
king_attack_counter king_attack_counters[2];
int invasion_count[2];
int invasion_weight[2];
int bishop_shade[2];
