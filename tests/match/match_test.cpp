// The engine against itself over UCI, as a tournament manager runs it: two
// processes per game, a fast time control with increment, clocks kept by
// the driver from "go" to "bestmove". Every answer must be a legal move
// that came in time; every game must reach its end (mate, stalemate,
// repetition, fifty moves, dead material, or the ply limit, adjudicated a
// draw) without a hang or a crash, and both engines must leave with
// status 0 on "quit".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/match/referee.h"
#include "tests/support/engine_process.h"

namespace {

constexpr int game_count = 40;
constexpr int start_clock_ms = 300;
constexpr int increment_ms = 30;
constexpr int ply_limit = 400;  // longer games are adjudicated a draw
// Beyond any time control: an engine that sends nothing this long hangs.
constexpr int hang_seconds = 30;

struct game_record {
  int index = 0;
  std::string failure;  // empty when the game was played by the rules
  std::string result = "*";
  std::string reason;
  int plies = 0;
  double total_think_ms = 0;
  double longest_think_ms = 0;
  double lowest_clock_ms = start_clock_ms;  // after a move, before its increment
};

using clock_type = std::chrono::steady_clock;

std::string position_line(const std::vector<std::string>& moves) {
  std::string line = "position startpos";
  if (!moves.empty()) line += " moves";
  for (const auto& m : moves) line += " " + m;
  return line;
}

// Opens one engine for a game. Even games keep the engine's board from move
// to move (Ponder off), odd games set every position up from the start.
bool open_engine(engine_process& e, bool keep_board) {
  if (!uci_start(e)) return false;
  if (keep_board) e.send("setoption name Ponder value false");
  e.send("ucinewgame");
  return uci_sync(e);
}

game_record play_game(int index) {
  game_record g;
  g.index = index;
  const std::string dir = make_temp_dir();
  {
    // Engine 0 has white in even games, black in odd ones.
    engine_process first({"hash", "16"}, dir), second({"hash", "16"}, dir);
    engine_process* engines[2] = {&first, &second};
    if (!open_engine(first, index % 2 == 0) || !open_engine(second, index % 2 == 0)) {
      g.failure = "no answer to uci/isready";
    }
    double clock_ms[2] = {start_clock_ms, start_clock_ms};  // white, black
    std::vector<std::string> moves;
    game_state state = game_going;
    while (g.failure.empty() && state == game_going) {
      if ((int)moves.size() >= ply_limit) {
        g.result = "1/2-1/2";
        g.reason = "ply limit";
        break;
      }
      const int side = (int)moves.size() % 2;  // 0 white, 1 black
      engine_process& e = *engines[(side + index) % 2];
      e.send(position_line(moves));
      char go[96];
      std::snprintf(go, sizeof go, "go wtime %d btime %d winc %d binc %d", (int)clock_ms[0], (int)clock_ms[1],
                    increment_ms, increment_ms);
      const auto sent = clock_type::now();
      e.send(go);
      std::string line;
      const bool answered = e.read_until("bestmove", &line, nullptr, hang_seconds);
      const double think_ms = std::chrono::duration<double, std::milli>(clock_type::now() - sent).count();
      if (!answered) {
        g.failure = "no bestmove at ply " + std::to_string(moves.size()) + (e.running() ? " (hang)" : " (ended)");
        break;
      }
      g.total_think_ms += think_ms;
      g.longest_think_ms = std::max(g.longest_think_ms, think_ms);
      clock_ms[side] -= think_ms;
      g.lowest_clock_ms = std::min(g.lowest_clock_ms, clock_ms[side]);
      if (clock_ms[side] < 0) {
        g.failure = "lost on time at ply " + std::to_string(moves.size()) + " (" + std::to_string(think_ms) + " ms)";
        break;
      }
      clock_ms[side] += increment_ms;
      const auto words = split_words(line);
      if (words.size() < 2 || !referee_play(moves, words[1], &state)) {
        g.failure =
            "illegal answer \"" + line + "\" at ply " + std::to_string(moves.size()) + " after " + position_line(moves);
        break;
      }
    }
    g.plies = (int)moves.size();
    if (g.failure.empty() && state != game_going) {
      g.reason = game_state_name(state);
      // After a mate the side to move lost.
      g.result = state != game_mate ? "1/2-1/2" : moves.size() % 2 == 1 ? "1-0" : "0-1";
    }
    for (engine_process* e : engines) {
      e->send("quit");
      const int status = e->wait_exit(hang_seconds);
      if (status != 0 && g.failure.empty()) g.failure = "engine exit status " + std::to_string(status);
    }
  }
  std::filesystem::remove_all(dir);
  return g;
}

TEST(Match, FortyGamesAtFastTimeControl) {
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  // Only one engine of a game thinks at a time: one core per game, with
  // room left for the driver and the machine.
  const int workers = (int)std::min<unsigned>(8, std::max(1u, cores / 2));
  std::vector<game_record> records(game_count);
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (int i; (i = next.fetch_add(1)) < game_count;) records[i] = play_game(i);
    });
  for (auto& t : threads) t.join();

  int failures = 0, plies = 0;
  double think = 0, longest = 0, lowest_clock = start_clock_ms;
  for (const auto& g : records) {
    std::printf("game %2d: %-7s %-13s %3d plies, longest move %.1f ms, lowest clock %.1f ms %s\n", g.index,
                g.result.c_str(), g.reason.c_str(), g.plies, g.longest_think_ms, g.lowest_clock_ms, g.failure.c_str());
    if (!g.failure.empty()) ++failures;
    plies += g.plies;
    think += g.total_think_ms;
    longest = std::max(longest, g.longest_think_ms);
    lowest_clock = std::min(lowest_clock, g.lowest_clock_ms);
  }
  std::printf("%d games, %d plies, %.1f ms per move on average, longest %.1f ms, lowest clock %.1f ms\n", game_count,
              plies, plies ? think / plies : 0.0, longest, lowest_clock);
  EXPECT_EQ(failures, 0);
  for (const auto& g : records) EXPECT_EQ(g.failure, "") << "game " << g.index;
}

}  // namespace
