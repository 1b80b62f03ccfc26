// Small book files written by the tests: records in the file format, in the
// order given (so that a test can also write them out of order).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "book/polyglot.h"

struct book_record {
  uint64_t key;
  const char* move;  // coordinate text, castling as king takes own rook
  uint16_t weight;
  uint16_t score = 0;
  uint8_t depth = 0;
  uint8_t learn = 0;
};

// The move field of a record: to-file, to-rank, from-file, from-rank,
// promotion piece (1 knight .. 4 queen).
inline uint16_t encode_book_move(const char* text) {
  const int promotion = text[4] == 'n' ? 1 : text[4] == 'b' ? 2 : text[4] == 'r' ? 3 : text[4] == 'q' ? 4 : 0;
  return (uint16_t)((text[2] - 'a') | (text[3] - '1') << 3 | (text[0] - 'a') << 6 | (text[1] - '1') << 9 |
                    promotion << 12);
}

inline void append_book_bytes(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back((char)(value >> (8 * i) & 0xFF));
}

inline std::string book_bytes(const std::vector<book_record>& records) {
  std::string out;
  for (const auto& r : records) {
    append_book_bytes(out, r.key, 8);
    append_book_bytes(out, encode_book_move(r.move), 2);
    append_book_bytes(out, r.weight, 2);
    append_book_bytes(out, r.score, 2);
    append_book_bytes(out, r.depth, 1);
    append_book_bytes(out, r.learn, 1);
  }
  return out;
}

inline bool write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline bool write_book(const std::string& path, const std::vector<book_record>& records) {
  return write_file(path, book_bytes(records));
}

// The records in the order of a sound book: by key, records of one key in
// the order given.
inline std::vector<book_record> sorted_by_key(std::vector<book_record> records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const book_record& a, const book_record& b) { return a.key < b.key; });
  return records;
}

inline uint64_t fen_key(const char* fen) { return polyglot_key_from_fen(fen); }

constexpr char book_start_fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr char book_after_e4_fen[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// A book of two positions: the start (e2e4 weight 3, d2d4 weight 1, c2c4
// weight 0) and after 1.e4 (e7e5 and c7c5, weight 1 each).
inline std::vector<book_record> two_position_book() {
  std::vector<book_record> r = {
      {fen_key(book_start_fen), "e2e4", 3, 100, 12, 1},
      {fen_key(book_start_fen), "d2d4", 1, 40000, 8, 0},
      {fen_key(book_start_fen), "c2c4", 0},
      {fen_key(book_after_e4_fen), "e7e5", 1},
      {fen_key(book_after_e4_fen), "c7c5", 1},
  };
  return sorted_by_key(r);
}

// Debian's packaged book and the Polyglot program; tests that need them skip
// when they are absent.
constexpr char gnuchess_book_path[] = "/usr/share/games/gnuchess/book.bin";
constexpr char polyglot_program[] = "/usr/games/polyglot";

#include <unistd.h>

// Sends standard output to a temporary file while it lives; text() returns
// what was printed so far.
class stdout_capture {
 public:
  stdout_capture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    if (file_) dup2(fileno(file_), STDOUT_FILENO);
  }
  ~stdout_capture() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
    if (file_) std::fclose(file_);
  }
  stdout_capture(const stdout_capture&) = delete;
  stdout_capture& operator=(const stdout_capture&) = delete;

  std::string text() {
    std::fflush(stdout);
    std::string out;
    if (!file_) return out;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    return out;
  }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
};
