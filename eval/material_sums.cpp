/*
 * Recomputes both sums from piece_count alone, so the counts must be current before the call and
 * earlier values of the sums do not matter.
 */
#include "eval/material_sums.h"

#include "board/board.h"

int non_pawn_material[2];
int total_material;

void compute_material_sums() {
  for (int c = 0; c < 2; ++c)
    non_pawn_material[c] = 350 * (piece_count[c][piece_knight] + piece_count[c][piece_bishop]) +
                           525 * piece_count[c][piece_rook] + 1000 * piece_count[c][piece_queen];
  total_material =
      non_pawn_material[0] + non_pawn_material[1] + 75 * (piece_count[0][piece_pawn] + piece_count[1][piece_pawn]);
}
