// The material sums of the position: pieces without pawns per colour and
// all material, which the evaluation and the searches' pruning read.
#pragma once

extern int non_pawn_material[2];  // [black, white]
extern int total_material;

// non_pawn_material = 350 x minors + 525 x rooks + 1000 x queens per colour;
// total_material = both + 75 x all pawns (8100 at the start).
void compute_material_sums();
