// Pieces and kings of the hand-crafted evaluation: square values, mobility,
// closeness to the enemy king, placement terms, king shelter and storm.
#pragma once

extern const int psq_knight_mg[64];
extern const int psq_knight_eg[64];
extern const int psq_bishop_mg[64];
extern const int psq_bishop_eg[64];
extern const int psq_rook_mg[64];
extern const int psq_queen_mg[64];
extern const int psq_queen_eg[64];
extern const int psq_king_mg[64];
extern const int psq_king_eg[64];
extern const int outpost_bonus[64];

// 0 light, 1 dark; a8 is light.
inline int square_shade(int square) { return ((square >> 3) + (square & 7)) & 1; }

// One piece's terms for its colour: they add to mg and eg, and the piece
// counts into invasion_count / invasion_weight and bishop_shade.
void score_knight(int square, int* mg, int* eg);
void score_bishop(int square, int* mg, int* eg);
void score_rook(int square, int* mg, int* eg);
void score_queen(int square, int* mg, int* eg);
// The king's middlegame terms (castled bonus, shelter and storm) and its
// endgame square value; its contacts go to contact_score.
void score_king(int colour, int* mg, int* eg);
// Square value, shelter and storm of a king standing on square.
int king_shelter_white(int square);
int king_shelter_black(int square);
void king_contacts(int square);
// All pieces and both kings, white first, into mg_score and eg_score.
void evaluate_pieces();
