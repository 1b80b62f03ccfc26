// Drives the xboard dialect of the real program over pipes, as an
// interface does, with "ping"/"pong" to know that a command was handled.
#pragma once
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

class xboard_session {
 public:
  // Starts the program in a fresh directory and chooses the xboard dialect;
  // startup holds the lines it printed before its first "pong".
  explicit xboard_session(const std::vector<std::string>& args = {"hash", "8"}) : engine_(args, make_temp_dir()) {
    engine_.send("xboard");
    startup = sync();
  }

  void send(const std::string& line) { engine_.send(line); }
  void write(const std::string& text) { engine_.write(text); }
  void close_input() { engine_.close_input(); }

  // Sends "ping N" and returns the lines printed before "pong N"; ok() is
  // false afterwards when the pong never came.
  std::vector<std::string> sync(int safety_seconds = 120) {
    const std::string pong = "pong " + std::to_string(++ping_number_);
    engine_.send("ping " + std::to_string(ping_number_));
    std::vector<std::string> seen;
    std::string line;
    while (engine_.read_line(line, safety_seconds)) {
      if (line == pong) return seen;
      seen.push_back(line);
    }
    ok_ = false;
    return seen;
  }

  // Reads lines until one starts with prefix (kept in seen, which also gets
  // every line before it); false when the output ended first.
  bool read_until(const std::string& prefix, std::vector<std::string>* seen = nullptr, int safety_seconds = 120) {
    std::string found;
    return engine_.read_until(prefix, &found, seen, safety_seconds);
  }
  bool read_line(std::string& line, int safety_seconds = 120) { return engine_.read_line(line, safety_seconds); }
  std::vector<std::string> read_all(int safety_seconds = 120) { return engine_.read_all(safety_seconds); }
  int wait_exit(int safety_seconds = 120) { return engine_.wait_exit(safety_seconds); }

  bool ok() const { return ok_; }

  std::vector<std::string> startup;

 private:
  engine_process engine_;
  int ping_number_ = 0;
  bool ok_ = true;
};

inline bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l == text) return true;
  return false;
}

inline bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

// The move of the first "move " line; empty when there is none.
inline std::string engine_move_in(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (l.rfind("move ", 0) == 0) return l.substr(5);
  return "";
}
