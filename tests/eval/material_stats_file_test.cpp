// The material-statistics data file and the counting of the statistics
// tool: records counted under their material with the result from white's
// view, rounding, and the compact file read back exactly or refused whole.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "tools/material_stats/material_sample.h"
#include "tests/support/engine_setup.h"

namespace {

// A record of the position on the board (network numbering, a1 = 0).
training_record record_of(const char* fen, int result, int ply = 20) {
  setup_fen(fen);
  // One code per square: -1 for empty, 0 to 5 for white and 6 to 11 for black. The index s ^ 56
  // flips the rows, so e1, square 60 on the board, becomes 4 here.
  int codes[64];
  for (int s = 0; s < 64; ++s)
    codes[s ^ 56] = square_piece[s] == piece_empty ? -1 : (square_colour[s] == colour_white ? 0 : 6) + square_piece[s];
  // Zeroed first, so that fields not set below have a fixed value.
  training_record r = {};
  pack_record_board(&r, codes);
  r.result = (uint8_t)result;
  // The record has its own numbering, 0 for white and 1 for black, so the board's colour is
  // translated and not copied.
  r.side = side_to_move == colour_white ? 0 : 1;
  r.ply = (uint16_t)ply;
  return r;
}

// Both endings have the same pieces on the same squares and fall under the same material index,
// 12; only the side to move differs, which decides whose win a result is.
const char rook_ending_white[] = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
const char rook_ending_black[] = "4k3/8/8/8/8/8/8/R3K3 b - - 0 1";

// A win counts 1 and a draw one half for white: one win and two draws give 2 / 3, or 66.7, stored
// as 67. An index without counted records reads 50 percent with 0 positions.
TEST(MaterialSample, ResultsCountFromWhitesView) {
  struct sample_case {
    const char* what;
    std::vector<training_record> records;
    uint32_t percentage, positions;
  } const cases[] = {
      {"white to move, won", {record_of(rook_ending_white, result_win)}, 100, 1},
      {"black to move, won: white lost", {record_of(rook_ending_black, result_win)}, 0, 1},
      {"black to move, lost: white won", {record_of(rook_ending_black, result_loss)}, 100, 1},
      {"a draw", {record_of(rook_ending_white, result_draw)}, 50, 1},
      {"one win and two draws: 66.7 rounds to 67",
       {record_of(rook_ending_white, result_win), record_of(rook_ending_white, result_draw),
        record_of(rook_ending_black, result_draw)},
       67,
       3},
      {"a win and a loss: 50",
       {record_of(rook_ending_white, result_win), record_of(rook_ending_white, result_loss)},
       50,
       2},
      {"unknown results are not counted", {record_of(rook_ending_white, result_unknown)}, 50, 0},
  };
  for (const sample_case& c : cases) {
    static material_sample sample;
    // The sample is static and keeps its counts between rows, so it has to be replaced by an empty
    // one each time.
    sample = material_sample();
    for (const training_record& r : c.records) count_record(&sample, r);
    static material_stats_tables t;
    // The tables are not reset between rows, so the conversion must write entry 12 even for an
    // empty sample: the row before the last leaves 2 positions there and the last one expects 0.
    sample_to_tables(sample, &t);
    EXPECT_EQ(t.percentage[12], c.percentage) << c.what;
    EXPECT_EQ(t.positions[12], c.positions) << c.what;
  }
}

TEST(MaterialSample, RecordsOutsideTheTablesOrBroken) {
  static material_sample sample;
  sample = material_sample();
  // Three white knights on a legal-looking board: the record is readable, but its material has no
  // index, so it goes to outside and not to corrupt.
  count_record(&sample, record_of("4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1", result_win));
  // Two white kings and no black one.
  int codes[64];
  for (int& c : codes) c = -1;
  // Entries 4 and 12 are e1 and e2 in the record's numbering, and 5 is the white king.
  codes[4] = codes[12] = 5;
  codes[0] = 3;
  training_record two_kings = {};
  pack_record_board(&two_kings, codes);
  two_kings.result = result_win;
  count_record(&sample, two_kings);
  training_record bad_code = record_of(rook_ending_white, result_win);
  bad_code.pieces[0] |= 0x0f;  // code 15
  count_record(&sample, bad_code);
  EXPECT_EQ(sample.outside, 1u);
  EXPECT_EQ(sample.corrupt, 2u);
  // Each of the three records lands in one failure counter and none is counted as a result.
  EXPECT_EQ(sample.counted, 0u);
  int corrupt = 0;
  // The full set of pieces has the highest index of the tables; 236196 is already refused as past
  // the end further down.
  EXPECT_EQ(record_material_index(record_of(start_position_fen, result_draw), &corrupt), 236195);
  EXPECT_EQ(corrupt, 0);
}

TEST(MaterialStatsFile, RoundTripKeepsEveryEntry) {
  static material_stats_tables t, back;
  // 50 percent with 0 positions is the empty sample, the value an entry has when the file says
  // nothing about it.
  for (int i = 0; i < material_stats_size; ++i) {
    t.percentage[i] = 50;
    t.positions[i] = 0;
  }
  const struct {
    int index;
    uint32_t percentage, positions;
  } entries[] = {{0, 0, 1}, {1, 100, 127}, {2, 92, 128}, {200, 7, 578972}, {236194, 50, 3}, {236195, 55, 0xffffffffu}};
  for (const auto& e : entries) {
    t.percentage[e.index] = e.percentage;
    t.positions[e.index] = e.positions;
  }
  const std::vector<uint8_t> data = encode_material_stats(t);
  // Decoding returns 0 on success and -1 on refusal. ASSERT keeps the loop below from comparing
  // tables that were not filled.
  ASSERT_EQ(decode_material_stats(data.data(), data.size(), &back), 0);
  for (int i = 0; i < material_stats_size; ++i) {
    ASSERT_EQ(back.percentage[i], t.percentage[i]) << i;
    ASSERT_EQ(back.positions[i], t.positions[i]) << i;
  }
  // Six entries in under 64 bytes are possible only if empty samples take no space in the file.
  EXPECT_LT(data.size(), 64u);
}

// Malformed data is refused whole: every entry reads as an empty sample.
TEST(MaterialStatsFile, MalformedDataIsRefused) {
  static material_stats_tables t;
  for (int i = 0; i < material_stats_size; ++i) {
    t.percentage[i] = 50;
    t.positions[i] = 0;
  }
  t.percentage[5] = 70;
  t.positions[5] = 300;
  t.percentage[236195] = 55;
  t.positions[236195] = 5264;
  // Holds two entries, 5 and 236195. The next four cases each damage a copy of it in one place, so
  // that a refusal can be put down to that change.
  const std::vector<uint8_t> good = encode_material_stats(t);

  std::vector<uint8_t> bad_magic = good;
  bad_magic[0] = 'X';
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> too_many = good;
  too_many[4] = 3;  // three entries announced, two present
  std::vector<uint8_t> past_the_end = {'V', 'M', 'S', 'T', 1, 0, 0, 0, 0xa5, 0xb5, 0x0e, 50, 1};  // index 236196
  // A well-formed entry whose percentage, 101, is out of range.
  std::vector<uint8_t> over_100 = {'V', 'M', 'S', 'T', 1, 0, 0, 0, 1, 101, 1};
  // An entry with 0 positions is refused too, since empty samples are expressed by leaving them
  // out.
  std::vector<uint8_t> empty_sample = {'V', 'M', 'S', 'T', 1, 0, 0, 0, 1, 60, 0};
  const std::vector<uint8_t>* const cases[] = {&bad_magic,    &truncated, &trailing,    &too_many,
                                               &past_the_end, &over_100,  &empty_sample};
  for (const auto* data : cases) {
    static material_stats_tables back;
    EXPECT_EQ(decode_material_stats(data->data(), data->size(), &back), -1);
    // Entry 5 is 70 percent with 300 positions in the good data, and the damaged copies still
    // carry it. A decoder that kept what it had read before meeting the fault would show it here.
    EXPECT_EQ(back.percentage[5], 50u);
    EXPECT_EQ(back.positions[5], 0u);
    EXPECT_EQ(back.positions[0], 0u);
  }
}

}  // namespace
