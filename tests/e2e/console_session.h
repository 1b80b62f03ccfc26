// Runs the console dialect of the real program over pipes and splits its
// transcript at the "velmora> " prompts, so that a test can look at the
// reply to each command.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

struct console_transcript {
  std::vector<std::string> startup;               // lines before the first prompt
  std::vector<std::vector<std::string>> replies;  // replies[i]: output after prompt i
  int exit_status = -3;
};

inline const char* console_prompt() { return "velmora> "; }

// Splits output lines at the prompts. The prompt is printed after an empty
// line and without a line end, so the reply to a command starts on the
// prompt's own line; the empty line that precedes the next prompt is not
// part of the reply.
inline console_transcript split_console_output(const std::vector<std::string>& lines) {
  console_transcript t;
  std::vector<std::string>* block = &t.startup;
  const std::string prompt = console_prompt();
  auto close_block = [&] {
    if (!block->empty() && block->back().empty()) block->pop_back();
  };
  for (std::string line : lines) {
    while (line.rfind(prompt, 0) == 0) {
      close_block();
      t.replies.emplace_back();
      block = &t.replies.back();
      line.erase(0, prompt.size());
    }
    block->push_back(line);
  }
  close_block();
  // A reply that was only the prompt's line is empty.
  for (auto& r : t.replies)
    if (r.size() == 1 && r[0].empty()) r.clear();
  return t;
}

// Starts the program in a fresh directory, chooses the console, sends the
// commands (one line each) and then "quit", or closes the input instead
// when quit is false, and collects everything up to the program's end.
inline console_transcript run_console(const std::vector<std::string>& commands,
                                      const std::vector<std::string>& args = {"hash", "8"}, bool quit = true) {
  engine_process engine(args, make_temp_dir());
  std::string input = "console\n";
  for (const auto& c : commands) input += c + "\n";
  if (quit) input += "quit\n";
  engine.write(input);
  engine.close_input();
  console_transcript t = split_console_output(engine.read_all(300));
  t.exit_status = engine.wait_exit(60);
  return t;
}

// The rows of a console thinking table ("ply      nodes  score  pv" and
// the rows under it) give the plies searched; -1 when there is none.
inline int deepest_thinking_row(const std::vector<std::string>& reply) {
  int deepest = -1;
  bool in_table = false;
  for (const auto& line : reply) {
    if (line.rfind("ply      nodes  score  pv", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    int depth = 0;
    if (std::sscanf(line.c_str(), "%d", &depth) == 1) {
      if (depth > deepest) deepest = depth;
    } else {
      in_table = false;
    }
  }
  return deepest;
}

// The text after "Computer's move: " in a reply; empty when there is none.
inline std::string computer_move(const std::vector<std::string>& reply) {
  const std::string mark = "Computer's move: ";
  for (const auto& line : reply)
    if (line.rfind(mark, 0) == 0) return line.substr(mark.size());
  return "";
}

inline bool reply_has(const std::vector<std::string>& reply, const std::string& text) {
  for (const auto& line : reply)
    if (line == text) return true;
  return false;
}
