// Piece activity terms of the hand-crafted evaluation: mobility, contact
// values of the pieces a piece reaches, king-zone attacks, and the square
// distance table they read.
#pragma once

extern int square_distance[64][64];

// [acting piece type][target]: target type 0..5 for an enemy piece, 6 + type
// for an own piece. The king's row is the kings' contact table.
extern const int contact_values[6][12];

void init_square_distance();

// Each adds the piece's contacts to contact_score of its colour and, for
// the four pieces, its king-zone attack to king_attack_counters; the four
// return the mobility.
void eval_pawn_contacts(int square);
int eval_knight_activity(int square);
int eval_bishop_activity(int square);
int eval_rook_activity(int square);
int eval_queen_activity(int square);
