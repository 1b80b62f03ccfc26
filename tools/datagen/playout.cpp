// Game play and labelling of the data generator.
//
// A game starts from the start position (sometimes with a few pieces of one
// or both sides removed, for material imbalances), opens with a run of
// uniformly random moves, and continues with a mix of a few random moves and
// semi-random moves: any move whose one-ply value (over the capture search
// below) is within a per-game margin of the best.
// The per-game randomness varies, so the data covers calm and wild play,
// all phases and many imbalances.
//
// Each position taken from a game is first made quiet: the capture search
// (stand pat on the quick evaluation, captures ordered by victim and
// attacker, captures into a pawn's defence skipped) finds its principal
// line, the line is played out, and the quiet end position is written with
// its quick evaluation. Positions in check are skipped.
#include "tools/datagen/playout.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "tools/common/board_record.h"
#include "tools/common/game_rules.h"
#include "tools/common/handicap.h"
#include "tools/common/random_stream.h"
#include "search/position_setup.h"
#include "tools/datagen/training_record.h"

namespace {

random_stream rng;

constexpr int infinity_score = 30000;
constexpr int max_capture_depth = 24;
constexpr int adjudication_score = 1500;
constexpr int adjudication_plies = 8;

// Principal line of the capture search, triangular by depth.
packed_move capture_line[max_capture_depth + 1][max_capture_depth + 1];
int capture_line_length[max_capture_depth + 1];

int capture_search(int alpha, int beta, int depth) {
  capture_line_length[depth] = 0;
  const int stand = pesto_tapered_score();
  if (stand >= beta) return stand;
  if (stand > alpha) alpha = stand;
  if (depth >= max_capture_depth || ply >= max_ply - 2) return stand;
  int best = stand;
  generate_captures();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    // Selection by ordering score: best capture first.
    int pick = i;
    for (int j = i + 1; j < last; ++j)
      if (move_stack[j].score > move_stack[pick].score) pick = j;
    const scored_move chosen = move_stack[pick];
    move_stack[pick] = move_stack[i];
    move_stack[i] = chosen;
    if (!(move_flags(chosen.move) & move_promotion) && is_risky_capture(chosen.move)) continue;
    if (!apply_move(chosen.move)) continue;
    const int value = -capture_search(-beta, -alpha, depth + 1);
    undo_move_hce();
    if (value > best) {
      best = value;
      if (value > alpha) {
        alpha = value;
        capture_line[depth][0] = chosen.move;
        std::memcpy(&capture_line[depth][1], capture_line[depth + 1],
                    sizeof(packed_move) * capture_line_length[depth + 1]);
        capture_line_length[depth] = capture_line_length[depth + 1] + 1;
        if (value >= beta) break;
      }
    }
  }
  return best;
}

// The semi-random choice: every legal move is valued by the capture search
// after it, and one of the moves within `margin` of the best is taken at
// random, so the games stay sensible but vary.
packed_move semi_random_move(const packed_move* moves, int count, int margin, int* best_value) {
  static int values[256];
  int best = -infinity_score;
  for (int i = 0; i < count; ++i) {
    values[i] = -infinity_score;
    if (!apply_move(moves[i])) continue;
    values[i] = -capture_search(-infinity_score, infinity_score, 1);
    undo_move_hce();
    if (values[i] > best) best = values[i];
  }
  *best_value = best;
  int candidates = 0;
  for (int i = 0; i < count; ++i)
    if (values[i] >= best - margin) ++candidates;
  int pick = random_below(&rng, candidates > 0 ? candidates : 1);
  for (int i = 0; i < count; ++i)
    if (values[i] >= best - margin && pick-- == 0) return moves[i];
  return moves[0];
}

struct pending_record {
  training_record record;
  int side;  // side to move of the record, 0 white
};

}  // namespace

void init_playout_engine() {
  generate_zobrist_keys();
  init_pawn_hash_keys();
  init_pesto_tables();
  nn_load_from_memory(&builtin_network_image, nn_image_size);
  network_not_ready = 0;
  allocate_accumulator_stack();
  use_nn = 0;  // the move code then keeps the quick evaluation's sums
}

int run_playout_worker(const playout_settings* settings) {
  seed_random(&rng, settings->seed);

  FILE* out = std::fopen(settings->path, "wb");
  if (!out) return -1;
  static pending_record game_records[1024];
  packed_move moves[256];
  int64_t written = 0;

  while (written < settings->positions) {
    char fen[128];
    if (random_below(&rng, 100) < settings->handicap_percent) {
      handicap_fen(&rng, fen, sizeof fen);
      if (!set_up_position(fen)) set_up_position(start_position_fen);
    } else {
      set_up_position(start_position_fen);
    }
    // Per-game style: length of the random opening, share of random moves
    // and the margin of the semi-random choice.
    const int opening_plies = 2 + random_below(&rng, 11);
    const int random_percent = random_below(&rng, 11);
    const int margin = random_below(&rng, 4) == 0 ? random_below(&rng, 200) : random_below(&rng, 60);
    int game_records_count = 0;
    int result_for_white = -1;  // 0 black won, 1 draw, 2 white won, -1 none
    int decided_plies = 0, decided_for_white = 0;

    for (int game_ply_count = 0;; ++game_ply_count) {
      ply = 0;
      const int count = legal_moves(moves, 256);
      result_for_white = rules_result_for_white(game_rules_state(count), side_to_move);
      if (result_for_white >= 0) break;
      if (game_ply_count >= settings->max_game_plies) break;

      if (game_ply_count >= opening_plies && random_below(&rng, 100) < settings->sample_percent &&
          !in_check(side_to_move) && game_records_count < 1024) {
        const int value = capture_search(-infinity_score, infinity_score, 0);
        const int length = capture_line_length[0];
        packed_move line[max_capture_depth + 1];
        std::memcpy(line, capture_line[0], sizeof(packed_move) * length);
        int made = 0;
        while (made < length && apply_move(line[made])) ++made;
        const int leaf_value = pesto_tapered_score();
        if (!in_check(side_to_move) && leaf_value <= settings->max_abs_score &&
            leaf_value >= -settings->max_abs_score) {
          (void)value;
          pending_record& p = game_records[game_records_count++];
          record_current_position(&p.record, leaf_value, game_ply_count + made);
          p.side = p.record.side;
        }
        while (made > 0) {
          undo_move_hce();
          --made;
        }
        ply = 0;
      }

      packed_move chosen;
      if (game_ply_count < opening_plies || random_below(&rng, 100) < random_percent) {
        chosen = moves[random_below(&rng, count)];
      } else {
        int best = 0;
        chosen = semi_random_move(moves, count, margin, &best);
        // A game that stays decided for a while is adjudicated, so long
        // lopsided endings do not fill the data.
        if (best > adjudication_score || best < -adjudication_score) {
          const int winner_white = (best > 0) == (side_to_move == colour_white);
          if (decided_plies > 0 && winner_white != decided_for_white) decided_plies = 0;
          decided_for_white = winner_white;
          if (++decided_plies >= adjudication_plies) {
            result_for_white = winner_white ? 2 : 0;
            break;
          }
        } else {
          decided_plies = 0;
        }
      }
      apply_move(chosen);
    }

    for (int i = 0; i < game_records_count && written < settings->positions; ++i) {
      training_record& r = game_records[i].record;
      if (result_for_white >= 0) r.result = result_for_record_side(result_for_white, game_records[i].side);
      if (std::fwrite(&r, sizeof r, 1, out) != 1) {
        std::fclose(out);
        return -1;
      }
      ++written;
    }
    std::fflush(out);
    if (settings->progress) {
      settings->progress->positions.store(written, std::memory_order_relaxed);
      settings->progress->games.fetch_add(1, std::memory_order_relaxed);
    }
  }
  return std::fclose(out) == 0 ? 0 : -1;
}
