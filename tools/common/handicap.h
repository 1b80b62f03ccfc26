// Start positions with material removed, for games with imbalances.
#pragma once
#include <cstddef>

#include "tools/common/random_stream.h"

// The start position with one to four pieces or pawns taken away from
// white, from black or from both (never a king), as FEN text with white to
// move; the castling rights keep only the rooks still on their squares.
void handicap_fen(random_stream* stream, char* out, size_t size);
