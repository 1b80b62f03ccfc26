// Move generation checked against an independent referee: Stockfish's
// "go perft" counts per root move on positions from random playouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "tests/support/engine_setup.h"

namespace {

// Plays random games with the engine's own move generator, hands the resulting positions to
// Stockfish in one batch and compares the node counts per root move. Requests and answers pass
// through files in a temporary directory. Answers carry no position, so they are matched to the
// FEN list purely by order.
std::string find_stockfish() {
  for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

using divide_map = std::map<std::string, uint64_t>;

// Needs a depth of at least 1. Moves that apply_move refuses are left out, and the map sorts by
// move text, so generation order does not affect the comparison.
divide_map own_divide(int depth) {
  divide_map out;
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    const packed_move m = move_stack[i].move;
    if (!apply_move(m)) continue;
    const uint64_t n = perft_nodes(depth - 1);
    undo_move();
    char text[move_text_size];
    out[format_move_text(m, text)] = n;
  }
  return out;
}

std::vector<std::string> random_positions(int count) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/1P4P1/8/3pP3/8/8/1p4p1/4K3 w - d6 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
  };
  // The fixed seed repeats the same playouts on each run, so a failing position can be reproduced.
  std::mt19937 rng(7031);
  std::vector<std::string> out;
  while ((int)out.size() < count) {
    setup_fen(starts[out.size() % 6]);
    const int length = (int)(rng() % 60);
    for (int step = 0; step < length; ++step) {
      generate_moves();
      // Holds indexes into move_stack, not moves; they stay valid because each trial move is taken
      // back before the next.
      int legal[256], n = 0;
      for (int i = ply_move_start[ply]; i < ply_move_start[ply + 1] && n < 256; ++i)
        if (apply_move(move_stack[i].move)) {
          legal[n++] = i;
          undo_move();
        }
      // Mate or stalemate ends the playout early, and that final position is still recorded.
      if (n == 0) break;
      apply_move(move_stack[legal[rng() % n]].move);
    }
    char fen[128];
    position_to_fen(fen);
    out.push_back(fen);
  }
  return out;
}

TEST(Referee, PerftDivideAgreesWithStockfishOnRandomPositions) {
  const std::string stockfish = find_stockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed (apt-get install stockfish); referee skipped";
  init_engine_for_tests();
  const int depth = 3;
  const std::vector<std::string> fens = random_positions(240);

  char dir_template[] = "/tmp/velmora_referee_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template, input = dir + "/in.txt", output = dir + "/out.txt";
  {
    // The inner scope closes the stream, which flushes the commands to disk before Stockfish reads
    // them.
    std::ofstream in(input);
    for (auto& f : fens) in << "position fen " << f << "\ngo perft " << depth << "\n";
    in << "quit\n";
  }
  const std::string command = stockfish + " < " + input + " > " + output + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::ifstream out(output);
  std::string line;
  size_t index = 0;
  divide_map theirs;
  while (std::getline(out, line) && index < fens.size()) {
    const size_t colon = line.find(": ");
    // This line ends the answer for one position, so the counts gathered so far are compared and
    // cleared for the next.
    if (line.rfind("Nodes searched", 0) == 0) {
      setup_fen(fens[index].c_str());
      const divide_map ours = own_divide(depth);
      EXPECT_EQ(ours, theirs) << fens[index];
      theirs.clear();
      ++index;
    } else if (colon != std::string::npos && colon >= 4 && colon <= 5) {
      theirs[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
    }
  }
  // Without this check, output that stops early would leave the remaining positions uncompared and
  // still pass.
  EXPECT_EQ(index, fens.size()) << "stockfish answered fewer positions than asked";
  std::remove(input.c_str());
  std::remove(output.c_str());
  // rmdir removes only an empty directory, so both files go first.
  rmdir(dir.c_str());
}

}  // namespace
