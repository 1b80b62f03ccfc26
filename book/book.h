// Opening book: Polyglot book files read record by record, the records of
// a position found by binary search, and a weighted choice among them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/board.h"

constexpr packed_move no_book_move = 0xFFFFFFFFu;
// At most this many records of one position are used; a position with more
// has no book move.
constexpr int book_candidate_limit = 100;

// One 16-byte record of the book file (big-endian in the file).
struct book_entry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
  uint16_t score;
  uint8_t depth;
  uint8_t learn;
};

extern FILE* book_stream;  // the open book file, or nullptr
extern uint8_t book_available;
extern int book_miss_count;

// 0 when a whole record was read, 1 at end of file or on a read error.
int read_book_entry(FILE* file, book_entry* out);
// The index of the first record whose key is not below key (that record in
// out), or of the last record when every key is smaller; -1 when the file
// holds no whole record or cannot be positioned (then out->key != key).
// Counts and offsets are 64-bit: books beyond 2 GiB are read whole.
int64_t find_book_entry(FILE* file, uint64_t key, book_entry* out);
// The records of key in file order, into list (book_candidate_limit slots).
// Returns their number: 0 when the key is not in the book, and
// book_candidate_limit + 1 when the position has more records than that.
int collect_book_entries(FILE* file, uint64_t key, book_entry* list);
// The index of the chosen record for a draw r in [0, 100): the first whose
// cumulative share of the weights exceeds r, else record 0.
int choose_book_entry(const book_entry* list, int count, double r);
// The record's move as coordinate text (at least 6 characters of room).
// The king-takes-own-rook form of castling becomes the king's two-square
// move when a king stands on the from-square and a rook of its colour on
// the to-square in the current position.
void book_move_to_text(char* text, uint16_t move);

// The book move for the current position, or no_book_move. Counts a miss
// when the position is not in the book. A record whose move is not a legal
// move of the position is never answered.
packed_move probe_book();

// Opens book_path (closing a stream that is still open) and reports
// "Opening book loaded!" / "Opening book missing!"; a path that names no
// regular file (a directory, a FIFO, a device) is missing, and the opening
// never waits.
void open_book();
void close_book();
