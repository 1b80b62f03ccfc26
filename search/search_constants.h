// Every margin, depth and bound of the node, root and quiescence searches
// and of the two drivers, in one place. Depths are in plies, margins in
// internal score units. The MultiPV search has its own values, named
// multipv_...; where it has none, it uses the single-line value.
#pragma once
#include "eval/score.h"

// Move-ordering scores: moves scored at most late_move_score (history and
// countermove quiets, risky captures, minor promotions) are late moves,
// which the pruning and the reductions may touch; the MultiPV search
// draws the line one lower down the ordering.
constexpr int late_move_score = 2000000;
constexpr int multipv_late_move_score = 1499999;

// Bitbase probes: at depth above bitbase_probe_depth (MultiPV:
// multipv_bitbase_probe_depth) or with at most bitbase_probe_any_depth_men
// men, and from ply bitbase_probe_ply on (MultiPV: two thirds of the
// iteration depth) or right after a capture or pawn move.
constexpr int bitbase_probe_depth = 2;
constexpr int multipv_bitbase_probe_depth = 4;
constexpr int bitbase_probe_any_depth_men = 4;
constexpr int bitbase_probe_ply = 8;

// Razoring up to razor_depth: the static evaluation this far below alpha
// hands the node to the quiescence search.
constexpr int razor_depth = 3;
constexpr int razor_margin_per_depth = 100;
// The MultiPV search's razoring margins by depth 1 to 3.
constexpr int multipv_razor_margin[razor_depth + 1] = {0, 200, 400, 800};

// Static null-move pruning (the evaluation stands far above beta) below
// beta_pruning_depth: the margin grows by beta_margin_per_depth, an
// improving evaluation counts beta_improving_bonus more, and the node
// returns beta plus a third (1 / beta_pruning_share) of the excess.
constexpr int beta_pruning_depth = 16;
constexpr int beta_margin_per_depth = 100;
constexpr int beta_improving_bonus = 150;
constexpr int beta_pruning_share = 3;
// The MultiPV search's static null-move pruning, up to depth 8.
constexpr int multipv_beta_pruning_max_depth = 8;
constexpr int multipv_beta_margin_per_depth = 90;
constexpr int multipv_beta_improving_bonus = 20;

// Null move: tried when the evaluation is null_move_margin above beta
// (MultiPV: at beta). The reduction is null_move_base_reduction + depth /
// null_move_depth_divisor + the excess over beta in units of
// null_move_excess_unit (at most null_move_max_excess_step), less
// null_move_endgame_relief below null_move_material (the MultiPV search
// adds one at or above it instead).
constexpr int null_move_margin = 60;
constexpr int null_move_base_reduction = 5;
constexpr int multipv_null_move_base_reduction = 3;
constexpr int null_move_depth_divisor = 5;
constexpr int null_move_excess_unit = 285;
constexpr int multipv_null_move_excess_unit = 200;
constexpr int null_move_max_excess_step = 3;
constexpr int null_move_material = 3836;
constexpr int null_move_endgame_relief = 2;
// A null move that fails high from null_move_verify_depth on, with less
// material than null_move_verify_material, does not cut: the node is
// searched null_move_verify_reduction plies shallower instead (zugzwang).
constexpr int null_move_verify_depth = 12;
constexpr int null_move_verify_material = 2931;
constexpr int null_move_verify_reduction = 5;
// A null-move reply scoring this much is a mate threat: no pruning of
// late moves and no reductions at this node.
constexpr int null_move_threat_score = mate_threshold - 1;

// Futility up to futility_depth: the evaluation this far below alpha
// (futility_margin_per_depth per ply) drops into the quiescence search;
// otherwise late-move and exchange pruning are on. From there up to
// see_pruning_depth only exchange pruning is on (not in the MultiPV search).
constexpr int futility_depth = 8;
constexpr int futility_margin_per_depth = 175;
constexpr int see_pruning_depth = 10;

// ProbCut from probcut_depth against a beta raised by probcut_margin (in
// the MultiPV search also by depth and less when improving): up to
// probcut_tries captures whose exchange value can lift the evaluation that
// far are searched probcut_reduction plies shallower.
constexpr int probcut_depth = 5;
constexpr int probcut_margin = 85;
constexpr int multipv_probcut_margin_per_depth = 3;
constexpr int multipv_probcut_improving_bonus = 20;
constexpr int probcut_tries = 4;
constexpr int probcut_reduction = 4;

// Without a table move, nodes from no_table_move_depth on are searched one
// ply shallower.
constexpr int no_table_move_depth = 6;

// Late-move pruning counts: quiet moves beyond depth² + late_move_count
// (2 depth² + late_move_count when improving) are skipped; exchange
// pruning skips captures losing more than capture_see_margin x depth² and
// quiets losing more than quiet_see_margin x depth.
constexpr int late_move_count = 2;
constexpr int capture_see_margin = 20;
constexpr int quiet_see_margin = 64;
// The MultiPV search's pruning: captures losing more than
// multipv_capture_see_margin x depth, quiets beyond
// (15 depth² + 60) / (10 (2 - improving)).
constexpr int multipv_capture_see_margin = 100;

// Extensions: a recapture whose victim is worth less than
// recapture_value_gap more than the first; the MultiPV search's seventh-
// rank pawn extension needs at most seventh_rank_pawn_material on the board.
constexpr int recapture_value_gap = 51;
constexpr int seventh_rank_pawn_material = 3835;

// Late-move reductions from lmr_depth, while the best score so far is at
// least lmr_min_best (no short mate against): (moves + 1) / 10 + depth / 5 +
// lmr_base, less one per lmr_history_unit of ordering score and one at a
// pv node or for a continuation history of lmr_continuation_score or more;
// then at most the depth, and lmr_min_reduction when below 3.
constexpr int lmr_depth = 2;
constexpr int lmr_min_best = -(mate_threshold - 2);
constexpr int lmr_base = 2;
constexpr int lmr_history_unit = 500000;
constexpr int lmr_continuation_score = 20001;
constexpr int lmr_min_reduction = 2;
// The root reduces once lmr_root_moves moves have been searched, and by two
// thirds.
constexpr int lmr_root_moves = 3;
// The MultiPV search reduces a pv move, or one whose history is above
// multipv_lmr_history_percent of the maximum, by two thirds; it reduces
// one ply more per reported line beyond the first, at most
// multipv_lmr_max_line_step.
constexpr int multipv_lmr_history_percent = 75;
constexpr int multipv_lmr_max_line_step = 3;

// The continuation-history update: depth x continuation_bonus_per_depth,
// at most continuation_limit, which is also where the entries saturate.
constexpr int continuation_bonus_per_depth = 100;
constexpr int continuation_limit = 50000;

// Quiescence search: with at least delta_material on the board, captures
// whose victim cannot lift the score to delta_margin below alpha are
// skipped.
constexpr int delta_material = 2931;
constexpr int delta_margin = 175;

// The single-line driver: full windows up to iteration
// aspiration_start_iteration - 1, then a window of aspiration_window around
// the last score, widened by half on each fail, the full window once it
// reaches full_window_width. The line is rebuilt from the table from the
// same iteration, at most line_rebuild_max_iteration + line_rebuild_extra
// moves (the final line: iteration + line_rebuild_extra, at most
// final_line_limit).
constexpr int aspiration_start_iteration = 4;
constexpr int aspiration_window = 16;
constexpr int full_window_width = 901;
constexpr int line_rebuild_max_iteration = 58;
constexpr int line_rebuild_extra = 6;
constexpr int final_line_limit = 64;
// A normal search may stop after a completed iteration (soft stop, or a
// single legal move) from iteration soft_stop_iteration on.
constexpr int soft_stop_iteration = 4;

// The MultiPV driver: full windows below multipv_aspiration_iteration, then
// a window multipv_aspiration_window beyond the reported lines, doubled on
// each fail.
constexpr int multipv_aspiration_iteration = 7;
constexpr int multipv_aspiration_window = 32;
