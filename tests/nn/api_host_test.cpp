// The exported network interface as a host program sees it: libvelmora_nn.so
// opened at run time, its nine names, accumulators built and kept up from
// pieces and bitboards, and scores equal to the engine's own evaluation.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "nn/network.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

const char* const exported_names[9] = {
    "nn_add_piece", "nn_convert",          "nn_del_piece", "nn_evaluate",          "nn_init_accumulator",
    "nn_load",      "nn_load_from_memory", "nn_mov_piece", "nn_update_all_pieces",
};

// The interface as a host binds it.
struct library_interface {
  void* handle = nullptr;
  int (*load)(const char*) = nullptr;
  int (*load_from_memory)(const void*, size_t) = nullptr;
  void (*init)(nn_accumulator*) = nullptr;
  void (*add)(nn_accumulator*, int, int, int) = nullptr;
  void (*del)(nn_accumulator*, int, int, int) = nullptr;
  void (*mov)(nn_accumulator*, int, int, int, int) = nullptr;
  int (*update_all)(nn_accumulator*, const uint64_t*, const uint64_t*) = nullptr;
  int (*evaluate)(const nn_accumulator*, int) = nullptr;
};

template <typename F>
void bind(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
}

library_interface lib;
std::string open_error;

const char kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

const char* const scored_positions[] = {
    start_position_fen,
    kiwipete,
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

// Bitboards of the current position in the interface numbering: bit
// (engine square XOR 56), index 0 white, 1 black.
void position_bitboards(uint64_t (&boards)[2][6]) {
  memset(boards, 0, sizeof boards);
  for (int q = 0; q < 64; ++q) {
    if (square_piece[q] == piece_empty) continue;
    const int colour = square_colour[q] == colour_white ? 0 : 1;
    boards[colour][square_piece[q]] |= 1ULL << mirror_square(q);
  }
}

// Side to move in the interface numbering.
int interface_side() { return side_to_move == colour_white ? 0 : 1; }

bool same_bytes(const nn_accumulator& a, const nn_accumulator& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Names of the defined symbols of a file's dynamic symbol table.
std::set<std::string> dynamic_names(const char* path) {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only '") + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    char address[64], type[8], name[400];
    if (sscanf(line, "%63s %7s %399s", address, type, name) == 3) names.insert(name);
  }
  pclose(pipe);
  return names;
}

class NetworkLibraryHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_engine_for_tests();
    if (lib.handle != nullptr) return;
    lib.handle = dlopen(VELMORA_NN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib.handle == nullptr) {
      open_error = dlerror();
      return;
    }
    bind(lib.handle, "nn_load", lib.load);
    bind(lib.handle, "nn_load_from_memory", lib.load_from_memory);
    bind(lib.handle, "nn_init_accumulator", lib.init);
    bind(lib.handle, "nn_add_piece", lib.add);
    bind(lib.handle, "nn_del_piece", lib.del);
    bind(lib.handle, "nn_mov_piece", lib.mov);
    bind(lib.handle, "nn_update_all_pieces", lib.update_all);
    bind(lib.handle, "nn_evaluate", lib.evaluate);
  }

  void SetUp() override {
    ASSERT_NE(lib.handle, nullptr) << open_error;
    ASSERT_TRUE(lib.load && lib.load_from_memory && lib.init && lib.add && lib.del && lib.mov && lib.update_all &&
                lib.evaluate);
    // The library holds its own image; both sides use the compiled-in one.
    ASSERT_EQ(lib.load_from_memory(&builtin_network_image, nn_image_size), 0);
    restore_builtin_network();
    network_not_ready = 0;
    use_nn = 1;
  }
};

TEST_F(NetworkLibraryHost, LibraryExportsExactlyTheNineNames) {
  const std::set<std::string> expected(std::begin(exported_names), std::end(exported_names));
  EXPECT_EQ(dynamic_names(VELMORA_NN_LIBRARY), expected);
  // Engine internals stay local, C and C++ names alike.
  for (const char* internal : {"network_image", "use_nn", "builtin_network_image_data", "_Z8evaluateii",
                               "_Z16evaluate_networkv", "_Z19refresh_accumulatorv"})
    EXPECT_EQ(dlsym(lib.handle, internal), nullptr) << internal;
}

TEST_F(NetworkLibraryHost, ProgramExportsTheNineNames) {
  const std::set<std::string> names = dynamic_names(VELMORA_PROGRAM);
  for (const char* name : exported_names) EXPECT_EQ(names.count(name), 1u) << name;
}

TEST_F(NetworkLibraryHost, StartBitboardsAreTheStandardWords) {
  setup_fen(start_position_fen);
  uint64_t boards[2][6];
  position_bitboards(boards);
  const uint64_t white[6] = {0xFF00, 0x42, 0x24, 0x81, 0x08, 0x10};
  for (int t = 0; t < 6; ++t) {
    EXPECT_EQ(boards[0][t], white[t]) << "white type " << t;
    EXPECT_EQ(boards[1][t], __builtin_bswap64(white[t])) << "black type " << t;
  }
}

// Both ways of building an accumulator give the engine's bytes, and the
// library's score is the engine's evaluation.
TEST_F(NetworkLibraryHost, AccumulatorsAndScoresMatchTheEngine) {
  for (const char* fen : scored_positions) {
    SCOPED_TRACE(fen);
    setup_fen(fen);
    uint64_t boards[2][6];
    position_bitboards(boards);

    nn_accumulator from_boards, from_pieces;
    memset(&from_boards, 0x5A, sizeof from_boards);
    EXPECT_EQ(lib.update_all(&from_boards, boards[0], boards[1]), 0);
    EXPECT_TRUE(same_bytes(from_boards, *current_accumulator));

    // Black first, squares downward: the order of the pieces does not matter.
    memset(&from_pieces, 0xA5, sizeof from_pieces);
    lib.init(&from_pieces);
    for (int colour = 1; colour >= 0; --colour)
      for (int type = 5; type >= 0; --type)
        for (int s = 63; s >= 0; --s)
          if ((boards[colour][type] >> s) & 1) lib.add(&from_pieces, type, colour, s);
    EXPECT_TRUE(same_bytes(from_pieces, *current_accumulator));

    const int engine_score = evaluate(-10000, 10000);
    EXPECT_EQ(engine_score, evaluate_network());
    EXPECT_EQ(lib.evaluate(&from_boards, interface_side()), engine_score);
    EXPECT_EQ(lib.evaluate(&from_pieces, interface_side()), engine_score);
  }
}

// A host keeping its accumulator in step with a game through add, delete and
// move: captures, castling, en passant and promotions included.
class HostGame {
 public:
  void start() {
    uint64_t boards[2][6];
    position_bitboards(boards);
    lib.update_all(&acc_, boards[0], boards[1]);
  }

  // Mirrors the move on the host's accumulator; call before apply_move.
  void follow(packed_move m) {
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    const int type = square_piece[from];
    const int colour = square_colour[from] == colour_white ? 0 : 1;
    const int s_from = mirror_square(from), s_to = mirror_square(to);
    if (flags & move_en_passant) {
      const int victim = square_colour[from] == colour_white ? to + 8 : to - 8;
      lib.del(&acc_, piece_pawn, 1 - colour, mirror_square(victim));
      ++en_passants;
    } else if (square_piece[to] != piece_empty) {
      lib.del(&acc_, square_piece[to], 1 - colour, s_to);
      ++captures;
    }
    if (flags & move_promotion) {
      lib.del(&acc_, piece_pawn, colour, s_from);
      lib.add(&acc_, move_promotion_piece(m), colour, s_to);
      ++promotions;
    } else {
      lib.mov(&acc_, type, colour, s_from, s_to);
    }
    if (flags & move_castle) {
      // Rook squares in the interface numbering (a1 = 0).
      const int rook_from = s_to > s_from ? s_to + 1 : s_to - 2;
      const int rook_to = s_to > s_from ? s_to - 1 : s_to + 1;
      lib.mov(&acc_, piece_rook, colour, rook_from, rook_to);
      ++castles;
    }
  }

  const nn_accumulator& accumulator() const { return acc_; }

  int captures = 0, en_passants = 0, promotions = 0, castles = 0;

 private:
  nn_accumulator acc_;
};

uint64_t next_random(uint64_t& state) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

// The legal moves of the current position.
std::vector<packed_move> legal_moves() {
  std::vector<packed_move> moves;
  generate_moves();
  std::vector<packed_move> pseudo;
  for (int i = ply_move_start[ply]; i < ply_move_start[ply + 1]; ++i) pseudo.push_back(move_stack[i].move);
  for (packed_move m : pseudo) {
    if (!apply_move(m)) continue;
    undo_move();
    moves.push_back(m);
  }
  return moves;
}

TEST_F(NetworkLibraryHost, HostAccumulatorFollowsAGame) {
  const char* const starts[] = {
      kiwipete,
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
  };
  HostGame game;
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (const char* fen : starts) {
    for (int round = 0; round < 8; ++round) {
      setup_fen(fen);
      game.start();
      for (int move_number = 0; move_number < 40; ++move_number) {
        const std::vector<packed_move> moves = legal_moves();
        if (moves.empty()) break;
        // Prefer the rare kinds of move so that every kind is met.
        packed_move m = moves[next_random(state) % moves.size()];
        for (packed_move candidate : moves)
          if ((move_flags(candidate) & (move_castle | move_en_passant | move_promotion)) && next_random(state) % 2)
            m = candidate;
        game.follow(m);
        ASSERT_EQ(apply_move(m), 1);
        ASSERT_TRUE(same_bytes(game.accumulator(), *up_to_date_accumulator())) << fen << " move " << move_number;
        ASSERT_EQ(lib.evaluate(&game.accumulator(), interface_side()), evaluate_network());
      }
    }
  }
  EXPECT_GT(game.captures, 0);
  EXPECT_GT(game.en_passants, 0);
  EXPECT_GT(game.promotions, 0);
  EXPECT_GT(game.castles, 0);
}

// A lane pattern near both ends of the 16-bit range.
void fill_near_limits(nn_accumulator& acc) {
  int16_t* lanes = &acc.v[0][0];
  for (int i = 0; i < 2 * nn_hidden; ++i)
    lanes[i] = (int16_t)(i % 3 == 0 ? 32767 - i % 7 : i % 3 == 1 ? -32768 + i % 5 : i);
}

TEST_F(NetworkLibraryHost, AddThenDeleteRestoresAfterWrapAround) {
  struct piece {
    int type, colour, square;
  };
  const piece pieces[] = {{0, 0, 8}, {5, 1, 60}, {4, 0, 3}, {1, 1, 57}, {3, 0, 0}, {2, 1, 63}};
  nn_accumulator acc, before;
  fill_near_limits(acc);
  before = acc;
  int wrapped = 0;
  for (const piece& p : pieces) {
    for (int n = 0; n < 40; ++n) lib.add(&acc, p.type, p.colour, p.square);
    // Forty additions of weights of both signs pass the ends of the range.
    for (int i = 0; i < nn_hidden; ++i) wrapped += (before.v[0][i] > 30000) && acc.v[0][i] < 0;
    for (int n = 0; n < 40; ++n) lib.del(&acc, p.type, p.colour, p.square);
    EXPECT_TRUE(same_bytes(acc, before)) << "type " << p.type << " square " << p.square;
  }
  EXPECT_GT(wrapped, 0);
}

TEST_F(NetworkLibraryHost, MoveIsDeleteThenAdd) {
  struct piece_move {
    int type, colour, from, to;
  };
  const piece_move moves[] = {{0, 0, 12, 28}, {0, 1, 52, 36}, {1, 0, 6, 21}, {5, 1, 60, 62},
                              {4, 0, 3, 59},  {3, 1, 63, 0},  {2, 0, 2, 2}};
  for (const piece_move& m : moves) {
    nn_accumulator moved, stepwise;
    fill_near_limits(moved);
    stepwise = moved;
    lib.mov(&moved, m.type, m.colour, m.from, m.to);
    lib.del(&stepwise, m.type, m.colour, m.from);
    lib.add(&stepwise, m.type, m.colour, m.to);
    EXPECT_TRUE(same_bytes(moved, stepwise)) << m.type << " " << m.from << "-" << m.to;
  }
}

TEST_F(NetworkLibraryHost, EmptyAndFullBitboardsReturnZero) {
  const uint64_t empty[6] = {};
  nn_accumulator acc;
  memset(&acc, 0x77, sizeof acc);
  EXPECT_EQ(lib.update_all(&acc, empty, empty), 0);
  for (int half = 0; half < 2; ++half)
    EXPECT_EQ(memcmp(acc.v[half], builtin_network_image.B0, sizeof acc.v[half]), 0) << "half " << half;

  // Every row of both colours at once: nonsense for chess, still 0.
  uint64_t all[6];
  memset(all, 0xFF, sizeof all);
  EXPECT_EQ(lib.update_all(&acc, all, all), 0);
}

// A host's buffer need not have the accumulator type's alignment.
TEST_F(NetworkLibraryHost, UnalignedBuffersGiveTheSameResults) {
  setup_fen(kiwipete);
  uint64_t boards[2][6];
  position_bitboards(boards);
  alignas(64) unsigned char storage[sizeof(nn_accumulator) + 64];
  for (size_t offset : {1u, 2u, 7u, 18u, 33u}) {
    nn_accumulator* acc = reinterpret_cast<nn_accumulator*>(storage + offset);
    lib.update_all(acc, boards[0], boards[1]);
    EXPECT_EQ(memcmp(storage + offset, current_accumulator, sizeof(nn_accumulator)), 0) << offset;
    lib.mov(acc, piece_knight, 0, 18, 35);  // Nc3-d5 in the interface numbering
    lib.mov(acc, piece_knight, 0, 35, 18);
    EXPECT_EQ(memcmp(storage + offset, current_accumulator, sizeof(nn_accumulator)), 0) << offset;
    EXPECT_EQ(lib.evaluate(acc, interface_side()), evaluate_network()) << offset;
  }
}

// Arguments outside their ranges are ignored: nothing is read or written
// outside the image and the caller's buffer.
TEST_F(NetworkLibraryHost, ArgumentsOutOfRangeChangeNothing) {
  nn_accumulator before;
  fill_near_limits(before);
  struct piece {
    int type, colour, square;
  };
  const piece bad[] = {{-1, 0, 0}, {6, 0, 0},  {0, -1, 0}, {0, 2, 0},
                       {0, 0, -1}, {0, 0, 64}, {5, 1, 64}, {1 << 20, 0, 0}};
  for (const piece& p : bad) {
    SCOPED_TRACE(testing::Message() << "type " << p.type << " colour " << p.colour << " square " << p.square);
    nn_accumulator acc = before;
    lib.add(&acc, p.type, p.colour, p.square);
    EXPECT_TRUE(same_bytes(acc, before)) << "add";
    lib.del(&acc, p.type, p.colour, p.square);
    EXPECT_TRUE(same_bytes(acc, before)) << "del";
    lib.mov(&acc, p.type, p.colour, p.square, 5);
    EXPECT_TRUE(same_bytes(acc, before)) << "mov from";
    lib.mov(&acc, p.type, p.colour, 5, p.square);
    EXPECT_TRUE(same_bytes(acc, before)) << "mov to";
  }
  lib.add(nullptr, 0, 0, 0);
  lib.del(nullptr, 0, 0, 0);
  lib.mov(nullptr, 0, 0, 0, 1);
  lib.init(nullptr);
  EXPECT_EQ(lib.update_all(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(lib.evaluate(nullptr, 0), 0);

  // A side other than 0 or 1 would read the neighbours of the buffer; here
  // they hold an accumulator that scores, and the answer is still 0.
  nn_accumulator block[3];
  for (int h = 0; h < nn_hidden; ++h) {
    block[0].v[0][h] = 60;
    block[0].v[1][h] = 0;
  }
  block[1] = block[2] = block[0];
  ASSERT_NE(lib.evaluate(&block[0], 0), 0);
  memset(&block[1], 0, sizeof block[1]);
  for (int side : {-1, 2, 3, 1 << 30}) EXPECT_EQ(lib.evaluate(&block[1], side), 0) << side;
}

// The library is self-contained: its image is not the engine's, so a load
// through it leaves the program that opened it alone.
TEST_F(NetworkLibraryHost, LibraryKeepsItsOwnImage) {
  setup_fen(kiwipete);
  const int engine_score = evaluate_network();
  uint64_t boards[2][6];
  position_bitboards(boards);
  nn_accumulator acc;
  std::vector<unsigned char> zero_image(nn_image_size, 0);
  ASSERT_EQ(lib.load_from_memory(zero_image.data(), zero_image.size()), 0);
  lib.update_all(&acc, boards[0], boards[1]);
  EXPECT_EQ(lib.evaluate(&acc, interface_side()), 0);
  EXPECT_EQ(evaluate_network(), engine_score);
  EXPECT_EQ(memcmp(&network_image, &builtin_network_image, nn_image_size), 0);
}

// Runs a host program (a command, quoted as the shell needs it) on a
// library of the interface over the scored positions: it must find nothing
// loaded before nn_load, load the network file and give the engine's score
// for each position.
void expect_host_agrees(const std::string& host, const std::string& library) {
  const std::string tag = std::to_string(getpid());
  const std::string input = testing::TempDir() + "velmora_host_positions_" + tag + ".txt";
  const std::string output = testing::TempDir() + "velmora_host_scores_" + tag + ".txt";
  std::vector<int> expected;
  {
    std::ofstream out(input);
    for (const char* fen : scored_positions) {
      setup_fen(fen);
      uint64_t boards[2][6];
      position_bitboards(boards);
      out << interface_side() << std::hex;
      for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 6; ++t) out << " " << boards[c][t];
      out << std::dec << "\n";
      expected.push_back(evaluate_network());
    }
  }
  const std::string command =
      host + " '" + library + "' '" + VELMORA_NETWORK_PATH + "' < '" + input + "' > '" + output + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<std::string> lines;
  for (const std::string& line : text_file_lines(output))
    if (line.rfind("info ", 0) != 0) lines.push_back(line);  // the loader's own message
  ASSERT_EQ(lines.size(), 2 + expected.size());
  EXPECT_EQ(lines[0], "unloaded 0 0");
  EXPECT_EQ(lines[1], "load 0");
  for (size_t i = 0; i < expected.size(); ++i) {
    std::istringstream fields(lines[2 + i]);
    int by_bitboards = 0, by_pieces = 0;
    fields >> by_bitboards >> by_pieces;
    EXPECT_EQ(by_bitboards, expected[i]) << scored_positions[i];
    EXPECT_EQ(by_pieces, expected[i]) << scored_positions[i];
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
}

// The C host program: a fresh process that opens the library, checks that
// nothing is loaded before nn_load, loads the network file and scores the
// positions it is given.
TEST_F(NetworkLibraryHost, HostProgramInCAgreesWithTheEngine) {
  expect_host_agrees(std::string("'") + VELMORA_NN_HOST + "'", VELMORA_NN_LIBRARY);
}

// The same host program built for Windows, run under wine on the exports of
// the Windows program: VELMORA_WINDOWS_NN_HOST and VELMORA_WINDOWS_PROGRAM
// name the Windows build's nn_api_host.exe and velmora.exe (as .ci/run does).
TEST_F(NetworkLibraryHost, WindowsHostProgramAgreesWithTheEngine) {
  const char* host = std::getenv("VELMORA_WINDOWS_NN_HOST");
  const char* program = std::getenv("VELMORA_WINDOWS_PROGRAM");
  if (!host || !*host || !program || !*program)
    GTEST_SKIP() << "VELMORA_WINDOWS_NN_HOST and VELMORA_WINDOWS_PROGRAM are not set";
  expect_host_agrees(std::string("WINEDEBUG=-all wine '") + host + "'", program);
}

}  // namespace
