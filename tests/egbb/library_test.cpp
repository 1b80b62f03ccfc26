// The bitbase library through its two entry points: known answers and the
// answer scale, the lists it refuses, load modes and the cache bound, and
// damaged or missing files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "egbb/file_format.h"
#include "egbb/table.h"
#include "tests/egbb/egbb_probe.h"
#include "tests/support/engine_process.h"

namespace {

constexpr int unknown = 99999;

void copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// A copy of the test bitbases in a fresh directory.
std::string copy_of_test_files() {
  const std::string dir = make_temp_dir() + "/";
  for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK", "KBNK", "KRKN", "KRKR"})
    copy_file(egbb_test_dir() + name + ".vbb", dir + name + ".vbb");
  return dir;
}

void flip_byte(const std::string& path, long at) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(at);
  char c = 0;
  f.read(&c, 1);
  c = (char)(c ^ 0x5a);
  f.seekp(at);
  f.write(&c, 1);
}

void truncate_file(const std::string& path, long bytes_off) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::ofstream(path, std::ios::binary).write(data.data(), (long)data.size() - bytes_off);
}

// A legal position at or after an index of an ending.
eg_position position_at(const char* name, uint64_t index) {
  eg_ending e;
  eg_ending_from_name(name, &e);
  eg_position p;
  while (!eg_decode(e, index, &p)) ++index;
  return p;
}

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(egbb().probe, nullptr) << "the library " VELMORA_EGBB_LIBRARY " did not load";
    egbb_load(egbb_test_dir());
  }
};

// Kb6 Qc1 against Ka8, white to move: Qc8 mates.
const std::vector<int> mate_pieces = {1, 7, 2, 0};
const std::vector<int> mate_squares = {41, 56, 2, 0};

TEST_F(Library, AnswersOnTheDocumentedScale) {
  struct answer_case {
    const char* fen;
    int answer;
  };
  const answer_case cases[] = {
      {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 9899},                                         // mate in one: 9900 - 1 ply
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -9900},                                        // mated
      {"k7/8/1Q6/8/8/8/8/K7 b - - 0 1", 0},                                             // stalemate
      {"8/8/8/3k4/8/8/8/KN6 w - - 0 1", 0},                                             // a knight cannot mate
      {"8/8/8/3k4/8/8/8/KB6 b - - 0 1", 0},      {"8/8/8/8/8/3k4/8/3K4 w - - 0 1", 0},  // kings alone (KK is no file)
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9899},                                          // KRK: Ra8 mate
  };
  for (const answer_case& c : cases) EXPECT_EQ(egbb_probe_fen(c.fen), c.answer) << c.fen;
}

TEST_F(Library, ColoursExchangedAnswerTheSame) {
  struct mirror_case {
    const char* fen;
    const char* mirrored;
  };
  const mirror_case cases[] = {
      {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", "kbn5/8/8/8/3K4/8/8/8 b - - 0 1"},
      {"8/8/4k3/8/8/2n5/8/R3K3 b - - 0 1", "r3k3/8/2N5/8/8/4K3/8/8 w - - 0 1"},
      {"8/3r4/4k3/8/8/2K5/8/R7 w - - 0 1", "r7/8/2k5/8/8/4K3/3R4/8 b - - 0 1"},
  };
  for (const mirror_case& c : cases) {
    const int v = egbb_probe_fen(c.fen);
    EXPECT_NE(v, unknown) << c.fen;
    EXPECT_EQ(egbb_probe_fen(c.mirrored), v) << c.fen;
  }
  // A win falls by one ply with each move that keeps it: the answer of a
  // won position is the best of its moves' answers, one ply further.
  const int won = egbb_probe_fen("8/8/8/3k4/8/8/8/KBN5 w - - 0 1");
  EXPECT_GT(won, 9800);
  EXPECT_LT(won, 9900);
  EXPECT_EQ(egbb_probe_fen("8/8/8/3k4/8/8/8/KBN5 b - - 0 1") < 0, true);
}

TEST_F(Library, EnPassantRightCountsWhenTheTerminatorCarriesIt) {
  // After b7-b5 white takes on b6 and queens first; without the right the
  // pawns run past each other and both queen.
  struct ep_case {
    const char* fen;
    int answer;
  };
  const ep_case cases[] = {
      {"8/8/8/Pp6/8/8/8/K1k5 w - - 0 1", 0},
      {"8/8/8/Pp6/8/8/8/K1k5 w - b6 0 1", 9877},
      {"8/8/8/4Pp2/8/8/8/K2k4 w - - 0 1", 0},
      {"8/8/8/4Pp2/8/8/8/K2k4 w - f6 0 1", 9879},
      // The same with colours exchanged: black takes on g3 after g2-g4.
      {"k4K2/8/8/8/6pP/8/8/8 b - - 0 1", 0},
      {"k4K2/8/8/8/6pP/8/8/8 b - h3 0 1", 9879},
  };
  for (const ep_case& c : cases) EXPECT_EQ(egbb_probe_fen(c.fen), c.answer) << c.fen;
}

TEST_F(Library, ListsItCannotAnswerAreUnknown) {
  struct list_case {
    const char* what;
    int player;
    std::vector<int> pieces, squares;
    int answer;
  };
  const list_case cases[] = {
      {"sound", 0, mate_pieces, mate_squares, 9899},
      {"side 2", 2, mate_pieces, mate_squares, unknown},
      {"side -1", -1, mate_pieces, mate_squares, unknown},
      {"square 64", 0, {1, 7, 2, 0}, {41, 56, 64, 0}, unknown},
      {"square -1", 0, {1, 7, 2, 0}, {41, -1, 1, 0}, unknown},
      {"terminator square 64", 0, {1, 7, 2, 0}, {41, 56, 1, 64}, unknown},
      {"repeated square", 0, {1, 7, 2, 0}, {41, 56, 41, 0}, unknown},
      {"code 13", 0, {1, 7, 13, 0}, {41, 56, 1, 0}, unknown},
      {"code -2", 0, {1, 7, -2, 0}, {41, 56, 1, 0}, unknown},
      {"no black king", 0, {1, 2, 2, 0}, {41, 56, 1, 0}, unknown},
      {"two white kings", 0, {1, 7, 1, 0}, {41, 56, 1, 0}, unknown},
      {"white pawn on the first rank", 0, {1, 7, 6, 0}, {41, 56, 3, 0}, unknown},
      {"black pawn on the eighth rank", 0, {1, 7, 12, 0}, {41, 56, 60, 0}, unknown},
      {"side not to move in check", 1, {1, 7, 2, 0}, {41, 56, 49, 0}, -9900},
      {"side not to move in check", 0, {1, 7, 2, 0}, {41, 56, 49, 0}, unknown},
      {"five men", 0, {1, 7, 2, 3, 4, 0}, {41, 56, 1, 2, 3, 0}, unknown},
      {"eleven men", 0, {1, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0}, {0, 63, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}, unknown},
      {"no end within 12 entries",
       0,
       {1, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
       {0, 63, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       unknown},
      {"en-passant square without a pawn behind it", 0, {1, 7, 2, 0}, {41, 56, 1, 44}, unknown},
      {"en-passant square on the wrong rank", 0, {1, 7, 2, 0}, {41, 56, 1, 20}, unknown},
  };
  for (const list_case& c : cases) EXPECT_EQ(egbb_probe_lists(c.player, c.pieces, c.squares), c.answer) << c.what;
}

TEST_F(Library, LoadModesAndTheCacheBound) {
  struct mode_case {
    int mode, cache_bytes;
    bool known;
  };
  const mode_case cases[] = {
      {0, 32 << 20, false},                                                           // LOAD_NONE: nothing
      {1, 32 << 20, true},  {2, 32 << 20, true}, {3, 32 << 20, true}, {1, 0, false},  // no memory: nothing can be held
      {1, 4096, false},    // a block, but not its place in the cache
      {1, 4200, true},     // one cache block: nearly every probe reads
      {1, 1 << 20, true},  // the 3-men tables in memory, few blocks for the rest
  };
  const eg_position krkn = position_at("KRKN", 777777);
  for (const mode_case& c : cases) {
    egbb_load(egbb_test_dir(), c.cache_bytes, c.mode);
    EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares) != unknown, c.known) << c.mode << " " << c.cache_bytes;
    EXPECT_EQ(egbb_probe_position(krkn) != unknown, c.known) << c.mode << " " << c.cache_bytes;
  }
  // Small caches answer as a large one does.
  std::vector<eg_position> sample;
  for (const char* name : {"KRKN", "KBNK", "KQK", "KPK"})
    for (uint64_t i = 0; i < 4000; ++i) sample.push_back(position_at(name, i * 1299709 % (name[3] ? 5000000 : 80000)));
  egbb_load(egbb_test_dir(), 64 << 20);
  std::vector<int> large;
  for (const eg_position& p : sample) large.push_back(egbb_probe_position(p));
  for (int cache : {4200, 3 * 4200, 1 << 20}) {
    egbb_load(egbb_test_dir(), cache);
    for (size_t i = 0; i < sample.size(); ++i) ASSERT_EQ(egbb_probe_position(sample[i]), large[i]) << cache << " " << i;
  }
}

TEST_F(Library, MissingDirectoryAndFilesAreUnknown) {
  egbb_load("/no/such/directory/");
  EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares), unknown);
  egbb_load("");
  EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares), unknown);
  // A directory without the 4-men files answers the 3-men positions.
  const std::string dir = make_temp_dir() + "/";
  copy_file(egbb_test_dir() + "KQK.vbb", dir + "KQK.vbb");
  egbb_load(dir.substr(0, dir.size() - 1));  // without the separator
  EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares), 9899);
  EXPECT_EQ(egbb_probe_position(position_at("KRKN", 1000)), unknown);
  EXPECT_EQ(egbb_probe_fen("7k/8/6K1/8/8/8/8/R7 w - - 0 1"), unknown);
}

TEST_F(Library, DamagedFilesAreRefusedOrTheirBlocksUnknown) {
  const eg_position krkn = position_at("KRKN", 2222222);
  const eg_position krkr = position_at("KRKR", 3333333);
  const eg_position kbnk_far = position_at("KBNK", 4000000);
  // A position in block 10 of KBNK, where a byte gets damaged.
  const eg_position kbnk_block10 = position_at("KBNK", 10ull * eg_block_payload + 100);
  egbb_load(egbb_test_dir());
  const int krkn_value = egbb_probe_position(krkn), far_value = egbb_probe_position(kbnk_far);
  ASSERT_NE(krkn_value, unknown);
  ASSERT_NE(egbb_probe_position(kbnk_block10), unknown);

  const std::string dir = copy_of_test_files();
  truncate_file(dir + "KRKN.vbb", 100);
  flip_byte(dir + "KRKR.vbb", 20);                                          // in the header
  flip_byte(dir + "KBNK.vbb", eg_header_bytes + 10L * eg_block_bytes + 7);  // in block 10
  flip_byte(dir + "KRK.vbb", eg_header_bytes + 5);                          // a 3-men table, read whole at load
  // Files named as bitbases that are none, and one ending's file under another's name.
  std::ofstream(dir + "KQQK.vbb") << "not a bitbase";
  std::ofstream(dir + "Kxyz") << "x";
  copy_file(egbb_test_dir() + "KBNK.vbb", dir + "KNNK.vbb");
  egbb_load(dir);
  EXPECT_EQ(egbb_probe_position(krkn), unknown);
  EXPECT_EQ(egbb_probe_position(krkr), unknown);
  EXPECT_EQ(egbb_probe_position(kbnk_block10), unknown);
  EXPECT_EQ(egbb_probe_position(kbnk_far), far_value);
  EXPECT_EQ(egbb_probe_fen("7k/8/6K1/8/8/8/8/R7 w - - 0 1"), unknown);
  EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares), 9899);
  EXPECT_EQ(egbb_probe_fen("8/8/8/3k4/8/8/8/KQQ5 w - - 0 1"), unknown);
  EXPECT_EQ(egbb_probe_fen("8/8/8/3k4/8/8/8/KNN5 w - - 0 1"), unknown);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), (long)bytes.size());
}

eg_file_header header_of(const std::string& bytes) {
  eg_file_header h;
  std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

std::string block_of(const std::string& bytes, uint32_t block) {
  return bytes.substr(eg_header_bytes + (size_t)block * eg_block_bytes, eg_block_bytes);
}

void put_block(std::string& bytes, uint32_t block, const std::string& data) {
  bytes.replace(eg_header_bytes + (size_t)block * eg_block_bytes, eg_block_bytes, data);
}

// Block b of a file with header h, sealed as that file's block b.
std::string sealed(const eg_file_header& h, uint32_t b, std::string block) {
  const uint32_t sum = eg_block_checksum(h, b, (const uint8_t*)block.data());
  std::memcpy(&block[eg_block_payload], &sum, 4);
  return block;
}

// Every block is tied to its place: its ending, its number and the file it
// belongs to. Blocks swapped, an ending's header over another ending's
// blocks of the same size, and a block of another version of the same
// ending's file all answer unknown, while the blocks in their places answer
// as before; a file of the earlier format is refused.
TEST_F(Library, BlocksOutOfTheirPlaceAreUnknown) {
  const std::string dir = copy_of_test_files();
  const std::string kbnk = file_bytes(dir + "KBNK.vbb"), krkn = file_bytes(dir + "KRKN.vbb");
  const std::string krkr = file_bytes(dir + "KRKR.vbb"), kqk = file_bytes(dir + "KQK.vbb");
  ASSERT_EQ(krkr.size(), krkn.size());
  // Positions well inside blocks 3 to 6 and 10 of KBNK, and of KRKR.
  std::vector<eg_position> kbnk_at;
  for (uint32_t b : {3u, 4u, 5u, 6u, 10u}) kbnk_at.push_back(position_at("KBNK", b * (uint64_t)eg_block_payload + 100));
  std::vector<eg_position> krkr_sample;
  for (uint64_t i = 0; i < 200; ++i) krkr_sample.push_back(position_at("KRKR", i * 2600000 / 200 * 2 + 77));
  egbb_load(dir);
  std::vector<int> kbnk_before;
  for (const eg_position& p : kbnk_at) kbnk_before.push_back(egbb_probe_position(p));
  for (int v : kbnk_before) ASSERT_NE(v, unknown);
  int krkr_known = 0;
  for (const eg_position& p : krkr_sample) krkr_known += egbb_probe_position(p) != unknown;
  ASSERT_GT(krkr_known, 100);
  // A drawn rook ending whose index holds a win in the rook-against-knight
  // table: read through the other ending's blocks, it would score as a mate.
  eg_ending krkr_ending, krkn_ending;
  ASSERT_TRUE(eg_ending_from_name("KRKR", &krkr_ending) && eg_ending_from_name("KRKN", &krkn_ending));
  eg_position drawn, winning;
  uint64_t index = 12345;
  for (; index < krkr_ending.positions; index += 7919)
    if (eg_decode(krkr_ending, index, &drawn) && eg_decode(krkn_ending, index, &winning) &&
        egbb_probe_position(drawn) == 0 && egbb_probe_position(winning) > 0)
      break;
  ASSERT_LT(index, krkr_ending.positions);

  std::string damaged = kbnk;
  put_block(damaged, 3, block_of(kbnk, 4));
  put_block(damaged, 4, block_of(kbnk, 3));
  // Block 6 of another version of the file: same ending, same number,
  // another table digest, sealed as that file's block 6.
  eg_file_header other = header_of(kbnk);
  other.table_digest ^= 1;
  put_block(damaged, 6, sealed(other, 6, block_of(kbnk, 6)));
  write_bytes(dir + "KBNK.vbb", damaged);
  write_bytes(dir + "KRKR.vbb", krkr.substr(0, eg_header_bytes) + krkn.substr(eg_header_bytes));
  // The earlier format: magic "VMBBTB1", header otherwise sound.
  std::string old = kqk;
  old[6] = '1';
  eg_file_header h = header_of(old);
  h.checksum = eg_checksum((const uint8_t*)&h, eg_header_bytes - 4);
  old.replace(0, sizeof h, (const char*)&h, sizeof h);
  write_bytes(dir + "KQK.vbb", old);

  egbb_load(dir);
  EXPECT_EQ(egbb_probe_position(kbnk_at[0]), unknown) << "block 3 swapped";
  EXPECT_EQ(egbb_probe_position(kbnk_at[1]), unknown) << "block 4 swapped";
  EXPECT_EQ(egbb_probe_position(kbnk_at[2]), kbnk_before[2]) << "block 5 in its place";
  EXPECT_EQ(egbb_probe_position(kbnk_at[3]), unknown) << "block 6 of another file";
  EXPECT_EQ(egbb_probe_position(kbnk_at[4]), kbnk_before[4]) << "block 10 in its place";
  EXPECT_EQ(egbb_probe_position(drawn), unknown);
  for (const eg_position& p : krkr_sample) EXPECT_EQ(egbb_probe_position(p), unknown);
  EXPECT_EQ(egbb_probe_lists(0, mate_pieces, mate_squares), unknown);
  // The other tables are still there.
  EXPECT_NE(egbb_probe_position(position_at("KRKN", 2222222)), unknown);
}

}  // namespace
