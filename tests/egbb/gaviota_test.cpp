// Every 3-men position against Debian's Gaviota tables (libgaviotatb with
// the gaviotatb data): the same result and the same distance to mate.
#include <gtest/gtest.h>

#include <string>

#include "egbb/rules.h"
#include "egbb/table.h"
#include "tests/egbb/egbb_probe.h"

#if VELMORA_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

#if VELMORA_HAVE_GAVIOTA
// The colour is dropped here because Gaviota takes each side's men in a list of its own.
unsigned gaviota_piece(int code) {
  static const unsigned kinds[] = {tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};
  return kinds[eg_kind_of(code)];
}
#endif

TEST(Gaviota, EveryThreeMenPositionAgrees) {
#if !VELMORA_HAVE_GAVIOTA
  GTEST_SKIP()
      << "libgaviotatb-dev was not found when the tests were built (apt-get install libgaviotatb-dev gaviotatb)";
#else
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, VELMORA_GAVIOTA_DIR);
  tb_init(0, tb_CP4, paths);
  tbcache_init(32 * 1024 * 1024, 96);
  if (tb_availability() == 0) GTEST_SKIP() << "no Gaviota tables in " VELMORA_GAVIOTA_DIR;
  egbb_load(egbb_test_dir());
  int compared = 0, disagreements = 0;
  for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) {
    eg_ending e;
    eg_ending_from_name(name, &e);
    eg_position p;
    for (uint64_t index = 0; index < e.positions; ++index) {
      // Indexes that decode to no position are passed over.
      if (!eg_decode(e, index, &p)) continue;
      // Both colour assignments: the table and its mirror.
      for (int mirror = 0; mirror < 2; ++mirror) {
        // The mirrored pass puts the stronger side in black's hands, so the library must also
        // answer for colours its file names don't spell out.
        const eg_position q = mirror ? eg_swap_colours(p) : p;
        unsigned wsq[4], bsq[4];
        unsigned char wpc[4], bpc[4];
        int nw = 0, nb = 0;
        for (int i = 0; i < q.men; ++i) {
          if (eg_colour_of(q.code[i]) == 0) {
            wsq[nw] = q.square[i];
            wpc[nw++] = (unsigned char)gaviota_piece(q.code[i]);
          } else {
            bsq[nb] = q.square[i];
            bpc[nb++] = (unsigned char)gaviota_piece(q.code[i]);
          }
        }
        // Each list ends with a terminator; with three men a side has at most two, so four slots
        // are enough.
        wsq[nw] = bsq[nb] = tb_NOSQUARE;
        wpc[nw] = bpc[nb] = tb_NOPIECE;
        const int ours = egbb_probe_position(q);
        unsigned info = 0, plies = 0;
        // No en-passant square is needed, as no ending here has more than one pawn. Positions
        // Gaviota can't answer are left out of the count.
        if (!tb_probe_hard(q.side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, wsq, bsq, wpc,
                           bpc, &info, &plies))
          continue;
        int theirs;
        if (info == tb_DRAW) {
          theirs = 0;
        } else {
          // True when the winner is the side to move: a white mate with white to move, or a black
          // mate with black to move.
          const bool mover_wins = (info == tb_WMATE) == (q.side == 0);
          // Plies to mate become the library's scale, seen from the mover: mate in 1 ply is 9899,
          // already mated is -9900.
          theirs = mover_wins ? 9900 - (int)plies : -(9900 - (int)plies);
        }
        ++compared;
        // Every mismatch is counted, but only the first five are printed.
        if (ours != theirs && ++disagreements <= 5)
          ADD_FAILURE() << name << " index " << index << (mirror ? " mirrored" : "") << ": ours " << ours
                        << ", Gaviota " << theirs;
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
  // Without this lower bound the test would pass even if nearly all probes had been skipped.
  EXPECT_GT(compared, 200000);
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
#endif
}

}  // namespace
