#include "search/thinking.h"

#include <cstdio>
#include <cstring>

#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/score.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/ordering.h"

// A bitbase result (beyond the evaluations, below bitbase_win_score in
// size) moved onto the mate scale: the same plies to mate as a mate the
// search found. Other scores stay as they are.
static int on_mate_scale(int score) {
  constexpr int shift = mate_score - bitbase_win_score;
  if (score > distance_score_threshold && score < bitbase_win_score) return score + shift;
  if (score < -distance_score_threshold && score > -bitbase_win_score) return score - shift;
  return score;
}

void format_uci_score(char* out, size_t size, int score) {
  if (!counts_plies_from_root(score)) {
    std::snprintf(out, size, "cp %d", score * 60 / 100);
    return;
  }
  const int mate = on_mate_scale(score);
  std::snprintf(out, size, "mate %d", mate > 0 ? (mate_score - mate) / 2 + 1 : (mate_score - mate) / 2 - mate_score);
}

int xboard_shown_score(int score, int pondering) {
  const int shown = counts_plies_from_root(score) ? on_mate_scale(score) : score * 60 / 100;
  return pondering ? -shown : shown;
}

// Appends the principal variation, " %s" per move, stopping at an empty
// move word (from- and to-square both 0) or when the buffer is full.
static size_t append_pv(char* out, size_t used, size_t size) {
  const int length = pv_length[0] < ply_table_size ? pv_length[0] : ply_table_size;
  for (int i = 0; i < length; ++i) {
    const packed_move m = pv_table[0][i];
    if ((m & 0xffff) == 0) break;
    char text[move_text_size];
    const int n = std::snprintf(out + used, size > used ? size - used : 0, " %s", format_move_text(m, text));
    if (n < 0 || used + n >= size) return size > 0 ? size - 1 : 0;
    used += n;
  }
  return used;
}

int format_search_line(char* out, size_t size, int depth, int score, int bound, uint32_t elapsed_ms) {
  if (size < 2) {
    if (size == 1) out[0] = '\0';
    return 0;
  }
  // The content and its terminator live in the first size - 1 bytes; the
  // last byte is kept for the line end.
  const size_t room = size - 1;
  size_t used = 0;
  auto put = [&](int n) {
    if (n > 0) used = used + n < room ? used + n : room - 1;
  };
  if (protocol_mode == protocol_uci) {
    const uint32_t nps = elapsed_ms < 17 ? 0 : (uint32_t)(node_count * 1000 / elapsed_ms);
    char score_text[32];
    format_uci_score(score_text, sizeof score_text, score);
    put(std::snprintf(out, room, "info depth %d seldepth %d time %u nodes %llu nps %u score %s %s", depth, seldepth,
                      elapsed_ms, (unsigned long long)node_count, nps, score_text,
                      bound < 0   ? "upperbound pv"
                      : bound > 0 ? "lowerbound pv"
                                  : "pv"));
    used = append_pv(out, used, room);
  } else if (protocol_mode == protocol_xboard) {
    put(std::snprintf(out, room, "%d %d %u %llu", depth, xboard_shown_score(score, search_mode == search_pondering),
                      elapsed_ms / 10, (unsigned long long)node_count));
    used = append_pv(out, used, room);
    if (bound != 0 && used + 2 < room) {
      std::memcpy(out + used, bound < 0 ? " -" : " +", 2);
      used += 2;
    }
    // The xboard line holds at most 255 characters before its line end;
    // longer content is cut there, wherever that falls.
    if (used > 255) used = 255;
  } else {
    // The blank after the score and the one before the first move put the
    // moves under the "pv" of the column header.
    put(std::snprintf(out, room, "%3d%c %9llu %6d ", depth,
                      bound < 0   ? '-'
                      : bound > 0 ? '+'
                                  : ' ',
                      (unsigned long long)node_count, score));
    used = append_pv(out, used, room);
    const char* mark = fail_low_count == 2    ? " ?"
                       : fail_low_count > 2   ? " ??"
                       : fail_high_count == 2 ? " !"
                       : fail_high_count > 2  ? " !!"
                                              : "";
    const size_t n = std::strlen(mark);
    if (used + n < room) {
      std::memcpy(out + used, mark, n);
      used += n;
    }
  }
  out[used++] = '\n';
  out[used] = '\0';
  return (int)used;
}

namespace {

// The lines the running search printed, and the first move of the latest.
int lines_printed;
packed_move latest_line_move;

// UCI shows thinking always, the other dialects after "post".
bool thinking_shown() { return protocol_mode == protocol_uci || post_thinking; }

void write_search_line(int depth, int score, int bound) {
  char line[4096];
  const uint32_t elapsed = (uint32_t)now_ms() - search_start_ms;
  const int n = format_search_line(line, sizeof line, depth, score, bound, elapsed);
  write_output(line, (size_t)n);
  ++lines_printed;
  latest_line_move = pv_table[0][0];
}

}  // namespace

void reset_search_lines() {
  lines_printed = 0;
  latest_line_move = no_move;
}

void print_search_line(int depth, int score, int bound) {
  if (!thinking_shown() || time_budget_ms < 20) return;
  write_search_line(depth, score, bound);
}

void print_answer_line(int depth, int score) {
  if (!thinking_shown() || (lines_printed > 0 && latest_line_move == pv_table[0][0])) return;
  write_search_line(depth, score, 0);
}

int format_multipv_line(char* out, size_t size, int depth, int line, int score, uint32_t elapsed_ms) {
  if (size < 2) {
    if (size == 1) out[0] = '\0';
    return 0;
  }
  const size_t room = size - 1;
  const uint32_t nps = elapsed_ms < 17 ? 0 : (uint32_t)(node_count * 1000 / elapsed_ms);
  char score_text[32];
  format_uci_score(score_text, sizeof score_text, score);
  const int n = std::snprintf(out, room, "info depth %d seldepth %d time %u nodes %llu nps %u multipv %d score %s pv",
                              depth, seldepth, elapsed_ms, (unsigned long long)node_count, nps, line, score_text);
  size_t used = n < 0 ? 0 : (size_t)n < room ? (size_t)n : room - 1;
  used = append_pv(out, used, room);
  out[used++] = '\n';
  out[used] = '\0';
  return (int)used;
}

void print_multipv_line(int depth, int line, int score) {
  char text[4096];
  const int n = format_multipv_line(text, sizeof text, depth, line, score, (uint32_t)now_ms() - search_start_ms);
  write_output(text, (size_t)n);
  std::fflush(stdout);
}
