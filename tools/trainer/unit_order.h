// The order of a network image's hidden units. The units of the first
// layer can stand in any order: moving unit k together with its W0 column,
// its B0 entry and its two inputs of the second layer (input k of the side
// to move's half and input nn_hidden + k of the other half) gives a network
// with exactly the same evaluations. The installer puts the units most
// often above 0 first, so that the engine's SSE4.1 and AVX2 forward passes
// find the rarely active ones together in the last blocks of 32 units and
// pass over such a block, when it is 0 in both halves, with one test.
#pragma once
#include <cstdint>

#include "nn/network.h"

// Reorders the image's hidden units: unit k of the result is unit order[k]
// of the image. order must hold each of 0..nn_hidden-1 once.
void reorder_hidden_units(nn_image* image, const uint16_t* order);

// How often each unit is above 0, estimated from the image alone: the
// unit's sums (B0 and the W0 rows of the pieces) over a fixed sample of
// positions of every phase, the start position and the console's 25 test
// positions, the larger of each position's two halves added up.
void hidden_unit_activity(const nn_image* image, long* activity);

// The units by that activity, most active first; units of equal activity
// keep the image's order, so that the order of an image already in this
// order is 0, 1, 2, ...
void order_by_activity(const nn_image* image, uint16_t* order);

// Puts the image's most often active units first (the two above).
void put_active_units_first(nn_image* image);
