// Reordering a network image's hidden units, and the order the installer
// gives them (see unit_order.h).
#include "tools/trainer/unit_order.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "nn/accumulator.h"

namespace {

// The piece placements of the start position and of the console's 25 test
// positions (middlegames, attacks, endgames from real games). A copy, so
// that the order of a network does not change with the engine's lists.
const char* const sample_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "5rk1/1p6/q2P3p/2p2rp1/p1nbQ3/P1N3BP/1PR1B1P1/4K3",
    "4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1",
    "2q1r2k/5R1p/pp1B2pN/2p1P3/1n1b4/3P2Q1/1P4K1/8",
    "6rk/7p/Q2R1p2/1p2n3/4b3/1P4NP/P1P2PPK/2q5",
    "2k1r2r/ppn3pq/b7/5p2/5Qn1/2N1B1P1/1P3PB1/2RR2K1",
    "2k4r/pp3ppp/2p2n2/5PBb/P3P3/2Nr3P/1PB2bP1/R3R2K",
    "r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4R",
    "3r1r2/p4pk1/bp2p1P1/4P2p/Pq1N1P2/2p4Q/2P3P1/3RK2R",
    "rr4k1/2q2ppp/p1b1p3/2b1pPPN/1p2P1R1/3B3Q/PPP4P/1K1R4",
    "2r1qrk1/3n3p/b3pPp1/4P3/1pp1nBN1/pP4PQ/P1P2PK1/3RR3",
    "4rrk1/1b3p1p/pp2p1p1/2qnN1Pn/3N1P2/2P4R/PPB1Q2P/5RK1",
    "6k1/pp3p1p/3b3r/3p3q/P2n2p1/1P1Pp1P1/1N2P1QP/2R2RK1",
    "4r3/pbrq1p1k/1p3Bpp/3pPn2/5PQ1/P6R/1P4PP/1B3RK1",
    "r1r3k1/1p1b1nq1/6p1/pN1p4/P2Np2R/1P2P3/1Q3PP1/1K5R",
    "r2q1rk1/pb2Bppp/4p3/1p6/2pnP1n1/6N1/PPPN2PP/R1Q1RBK1",
    "6k1/5qp1/pN5p/3pRp2/3QnP2/2r4P/r5P1/6RK",
    "2b2rk1/pp2R1bp/1qpp2p1/6N1/2P2PP1/3Q1B2/PP4PK/8",
    "1q3rnk/5p2/3p1P1p/p3n3/Np1r2P1/1P1B4/1PP4Q/1K1R3R",
    "3r3k/p5qp/bp2B1p1/n2P1p2/5N2/Q1R5/P4PPP/6K1",
    "r4qk1/1b3rpp/1pn1p3/p1b5/2P5/2NQ1N2/PP2BPPP/3R1RK1",
    "4k3/pp2pp2/4n1p1/3RP1P1/2r1N3/P1P5/1P2q3/1K5Q",
    "5rk1/5pp1/3b4/1pp2qB1/4R2Q/1BPn4/1P3PPP/6K1",
    "3r2k1/p1rq1pp1/1pR1p2p/8/Q2P4/4P3/P4PPP/2R3K1",
    "1q4r1/3Q1Npk/p6p/1p5N/8/7P/Pn3PP1/6K1",
    "5k2/1pp2b1p/2p5/r3PPR1/pr6/2N5/1PP4P/2KR4",
};

// Adds the larger of the two halves' sums of each unit in the placement to
// activity (square 0 = a8 and colour code 1 white, as the engine numbers
// them).
void add_position_activity(const nn_image* image, const char* placement, long* activity) {
  static const char piece_letters[] = "pnbrqk";
  static int sums[2][nn_hidden];
  for (int k = 0; k < nn_hidden; ++k) sums[0][k] = sums[1][k] = image->B0[k];
  int square = 0;
  for (const char* c = placement; *c != '\0' && square < 64; ++c) {
    if (*c >= '1' && *c <= '8') {
      square += *c - '0';
      continue;
    }
    const char* letter = std::strchr(piece_letters, *c | 0x20);
    if (*c == '/' || letter == nullptr) continue;
    const int type = (int)(letter - piece_letters);
    const int colour = (*c & 0x20) ? 0 : 1;
    const int16_t* white_view = image->W0[feature_row_white_view(type, colour, square)];
    const int16_t* black_view = image->W0[feature_row_black_view(type, colour, square)];
    for (int k = 0; k < nn_hidden; ++k) sums[0][k] += white_view[k], sums[1][k] += black_view[k];
    ++square;
  }
  for (int k = 0; k < nn_hidden; ++k) activity[k] += std::max(sums[0][k], sums[1][k]);
}

}  // namespace

void reorder_hidden_units(nn_image* image, const uint16_t* order) {
  const std::unique_ptr<nn_image> copy(new nn_image(*image));
  for (int k = 0; k < nn_hidden; ++k) {
    const int unit = order[k];
    for (int f = 0; f < nn_inputs; ++f) image->W0[f][k] = copy->W0[f][unit];
    image->B0[k] = copy->B0[unit];
    for (int r = 0; r < nn_layer2; ++r) {
      image->W1[r][k] = copy->W1[r][unit];
      image->W1[r][nn_hidden + k] = copy->W1[r][nn_hidden + unit];
    }
  }
}

void hidden_unit_activity(const nn_image* image, long* activity) {
  std::fill(activity, activity + nn_hidden, 0L);
  for (const char* placement : sample_positions) add_position_activity(image, placement, activity);
}

void order_by_activity(const nn_image* image, uint16_t* order) {
  static long activity[nn_hidden];
  hidden_unit_activity(image, activity);
  for (int k = 0; k < nn_hidden; ++k) order[k] = (uint16_t)k;
  std::stable_sort(order, order + nn_hidden, [](uint16_t a, uint16_t b) { return activity[a] > activity[b]; });
}

void put_active_units_first(nn_image* image) {
  static uint16_t order[nn_hidden];
  order_by_activity(image, order);
  reorder_hidden_units(image, order);
}
