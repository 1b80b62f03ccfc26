#include "book/book.h"

#include <cstdlib>

#include "platform/files.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "book/polyglot.h"
#include "runtime/output.h"
#include "runtime/settings.h"

FILE* book_stream = nullptr;
uint8_t book_available = 0;
int book_miss_count = 0;

namespace {

constexpr int64_t record_bytes = 16;

// Record offsets past 2 GiB stay exact: file positions are 64-bit on every
// system (platform/files.h).
int seek_to(FILE* file, int64_t offset, int whence) { return seek_file(file, offset, whence); }

int read_record_at(FILE* file, int64_t index, book_entry* out) {
  if (seek_to(file, index * record_bytes, SEEK_SET) != 0) return 1;
  return read_book_entry(file, out);
}

double share_of(const book_entry& e, int sum) { return sum > 0 ? e.weight * 100.0 / sum : 0.0; }

// The score field as centipawns: the upper half of the range counts as
// negative.
int score_to_cp(int score) {
  return score >= 30000 ? (int)(100.0 * (score / 65536.0 - 1.0)) : (int)(100.0 * score / 65536.0);
}

void print_candidates(uint64_t key, double r, const book_entry* list, int count, int sum) {
  print_and_log(2, "# Key: %016llx\n", (unsigned long long)key);
  print_and_log(2, "# Random Weight (0-100): %5.2f%%\n", r);
  print_and_log(2, "# Move\tWeight\tScore\t CP\tDepth\tLearn\n");
  print_and_log(2, "# ----\t------\t-----\t --\t-----\t-----\n");
  char text[8];
  for (int i = 0; i < count; ++i) {
    book_move_to_text(text, list[i].move);
    print_and_log(2, "# %s\t%5.2f%%\t%5d\t%5d\t%2d\t%3d\n", text, share_of(list[i], sum), list[i].score,
                  score_to_cp(list[i].score), list[i].depth, list[i].learn);
  }
}

}  // namespace

int read_book_entry(FILE* file, book_entry* out) {
  unsigned char b[16];
  for (int i = 0; i < 16; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF) return 1;
    b[i] = (unsigned char)c;
  }
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key = key << 8 | b[i];
  out->key = key;
  out->move = (uint16_t)(b[8] << 8 | b[9]);
  out->weight = (uint16_t)(b[10] << 8 | b[11]);
  out->score = (uint16_t)(b[12] << 8 | b[13]);
  out->depth = b[14];
  out->learn = b[15];
  return 0;
}

int64_t find_book_entry(FILE* file, uint64_t key, book_entry* out) {
  // Only whole records count: bytes after the last whole record (a
  // truncated file) are never read as part of one.
  int64_t records = 0;
  if (seek_to(file, 0, SEEK_END) == 0) {
    const int64_t size = tell_file(file);
    if (size > 0) records = size / record_bytes;
  }
  book_entry candidate;
  int64_t hi = records - 1;
  if (records == 0 || read_record_at(file, hi, &candidate)) {
    out->key = key + 1;
    return -1;
  }
  int64_t lo = -1;
  while (hi - lo != 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    book_entry e;
    if (read_record_at(file, mid, &e)) {
      out->key = key + 1;
      return -1;
    }
    if (e.key < key) {
      lo = mid;
    } else {
      candidate = e;
      hi = mid;
    }
  }
  *out = candidate;
  return hi;
}

int collect_book_entries(FILE* file, uint64_t key, book_entry* list) {
  book_entry e;
  const int64_t index = find_book_entry(file, key, &e);
  if (index < 0 || e.key != key) return 0;
  int count = 0;
  list[count++] = e;
  if (seek_to(file, (index + 1) * record_bytes, SEEK_SET) != 0) return count;
  while (read_book_entry(file, &e) == 0 && e.key == key) {
    if (count == book_candidate_limit) return book_candidate_limit + 1;
    list[count++] = e;
  }
  return count;
}

int choose_book_entry(const book_entry* list, int count, double r) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += list[i].weight;
  double cumulative = 0.0;
  for (int i = 0; i < count; ++i) {
    cumulative += share_of(list[i], sum);
    if (r < cumulative) return i;
  }
  return 0;
}

void book_move_to_text(char* text, uint16_t move) {
  const int to_file = move & 7, to_rank = move >> 3 & 7;
  const int from_file = move >> 6 & 7, from_rank = move >> 9 & 7;
  const int promotion = move >> 12 & 7;
  text[0] = (char)('a' + from_file);
  text[1] = (char)('1' + from_rank);
  text[2] = (char)('a' + to_file);
  text[3] = (char)('1' + to_rank);
  text[4] = promotion >= 1 && promotion <= 4 ? " nbrq"[promotion] : promotion ? '?' : '\0';
  text[5] = '\0';
  // Castling is stored as the king taking its own rook on h1, a1, h8 or a8.
  if (promotion || from_file != 4 || (from_rank != 0 && from_rank != 7) || to_rank != from_rank ||
      (to_file != 0 && to_file != 7))
    return;
  const int from = mirror_square(8 * from_rank + from_file), to = mirror_square(8 * to_rank + to_file);
  if (square_piece[from] == piece_king && square_piece[to] == piece_rook && square_colour[from] == square_colour[to])
    text[2] = to_file == 7 ? 'g' : 'c';
}

packed_move probe_book() {
  if (!book_stream) return no_book_move;
  const uint64_t key = polyglot_key();
  book_entry list[book_candidate_limit];
  const int count = collect_book_entries(book_stream, key, list);
  if (count == 0) {
    ++book_miss_count;
    return no_book_move;
  }
  if (count > book_candidate_limit) {
    if (protocol_mode != protocol_uci)
      print_and_log(2, "# Too many moves in this position (max=%d)\n", book_candidate_limit);
    return no_book_move;
  }
  const double r = (std::rand() % 10000) * 0.01;
  if (protocol_mode != protocol_uci) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += list[i].weight;
    print_candidates(key, r, list, count, sum);
  }
  const book_entry& chosen = list[choose_book_entry(list, count, r)];
  // Promotion values beyond the queen do not occur in sound books.
  if ((chosen.move >> 12 & 7) > 4) return no_book_move;
  char text[8];
  book_move_to_text(text, chosen.move);
  const int index = parse_move_text(text);
  if (index < 0) return no_book_move;
  // A damaged book or a key collision can name a move that leaves the own
  // king in check: such a move is never played.
  const packed_move m = move_stack[index].move;
  if (!apply_move(m)) return no_book_move;
  undo_move();
  return m;
}

void open_book() {
  // A stream left open by an earlier opening is given back first.
  close_book();
  // Only a regular file is a book: a directory opens but reads nothing, and
  // a FIFO would wait for a writer for ever.
  book_stream = open_regular_file(book_path);
  if (book_stream) {
    book_available = 1;
    print_message("Opening book loaded!\n");
  } else {
    print_message("Opening book missing!\n");
  }
}

void close_book() {
  if (book_stream) std::fclose(book_stream);
  book_stream = nullptr;
}
