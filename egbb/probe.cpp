// The bitbase library: "egbbso64.so" with its two entry points.
//
// load_egbb_xmen(path, cache_bytes, load_mode) opens the bitbase files of
// every 3- and 4-men ending found in the directory path. All the memory the
// library holds is one block of cache_bytes taken here: the 3-men tables
// live in it whole when they fit in half of it (then their probes never
// read), the rest is a cache of 4,096-byte file blocks. A probe never
// allocates; a probe that misses the cache reads one block with one pread
// (and checks its checksum), so it never waits on more than one read.
//
// Load modes: 0 (LOAD_NONE) opens nothing, and every probe answers unknown.
// 1 (LOAD_4MEN), 2 (SMART_LOAD) and 3 (LOAD_5MEN) all open every 3- and
// 4-men file there is: no 5-men files exist for this library, so the modes
// that would keep 5-men tables in memory have nothing more to load.
// A file is opened only when it is a regular file and its size and its
// header (format version, name, number of entries, checksum) are right
// (files are opened without waiting, so a FIFO is skipped at once); a
// damaged block, or a block out of its place (swapped, or from another
// file), is found by its checksum when it is read and its positions are
// then unknown.
//
// probe_egbb_xmen(player, pieces, squares): player 0 white, 1 black to
// move; pieces and squares hold up to 12 entries, ended by piece code 0,
// whose square is the en-passant square (0 for none). Squares a1 = 0 ..
// h8 = 63. The answer scale is in values.h; 99999 for every position the
// library does not know: more than 4 men, a list without its end within 12
// entries, unknown codes, squares outside 0..63 or taken twice, not one king
// a side, pawns on the first or last rank, the side not to move in check,
// an en-passant square no pawn can have passed, or a table not loaded.
//
// The library keeps no lock: it is called from one thread at a time. When
// it is unloaded it frees its memory and closes its files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cstdlib>
#include <cstring>

#include "egbb/file_format.h"
#include "egbb/table.h"
#include "egbb/values.h"

namespace {

// Reading a table file at an offset, in binary, on both systems (Windows
// has no pread and opens files in text mode unless told otherwise).
#if defined(_WIN32)
int open_table_file(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
long long read_at(int fd, void* out, unsigned size, long long at) {
  if (_lseeki64(fd, at, SEEK_SET) != at) return -1;
  return _read(fd, out, size);
}
bool regular_file_size(int fd, unsigned long long* size) {
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || !(st.st_mode & _S_IFREG)) return false;
  *size = (unsigned long long)st.st_size;
  return true;
}
#else
// Non-blocking: opening a FIFO would otherwise wait for a writer (what is
// no regular file is then refused by its size test).
int open_table_file(const char* path) { return open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }
long long read_at(int fd, void* out, unsigned size, long long at) { return pread(fd, out, size, (off_t)at); }
bool regular_file_size(int fd, unsigned long long* size) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = (unsigned long long)st.st_size;
  return true;
}
#endif

constexpr int most_tables = 64;
constexpr int list_entries = 12;
constexpr int cache_ways = 4;

struct open_table {
  eg_ending ending;
  eg_file_header header;  // what the blocks' checksums are tied to
  int fd;
  uint32_t blocks;
  uint8_t* resident;  // the whole table in memory, or null
};

struct cache_slot {
  int32_t table;  // -1 when empty
  uint32_t block;
  uint64_t used;  // clock of the last use
};

open_table tables[most_tables];
int table_count = 0;
uint8_t* arena = nullptr;
cache_slot* slots = nullptr;
uint8_t* slot_data = nullptr;
int slot_count = 0;
int set_count = 0;
uint64_t clock_ticks = 0;

void release_all() {
  for (int i = 0; i < table_count; ++i) close(tables[i].fd);
  table_count = 0;
  std::free(arena);
  arena = nullptr;
  slots = nullptr;
  slot_data = nullptr;
  slot_count = set_count = 0;
}

bool read_block(const open_table& t, uint32_t block, uint8_t* out) {
  const long long at = (long long)eg_header_bytes + (long long)block * eg_block_bytes;
  return read_at(t.fd, out, eg_block_bytes, at) == eg_block_bytes && eg_block_sound(t.header, block, out);
}

void open_tables(const char* path) {
  const size_t length = std::strlen(path);
  char file[512];
  if (length + 16 >= sizeof file) return;
  eg_ending all[most_tables];
  const int n = eg_all_endings(all, most_tables);
  for (int i = 0; i < n && table_count < most_tables; ++i) {
    std::memcpy(file, path, length);
    size_t at = length;
    if (at > 0 && file[at - 1] != '/') file[at++] = '/';
    std::strcpy(file + at, all[i].name);
    std::strcat(file + at, eg_file_extension);
    const int fd = open_table_file(file);
    if (fd < 0) continue;
    unsigned long long size = 0;
    eg_file_header h;
    if (!regular_file_size(fd, &size) || size != eg_file_size(all[i].positions) ||
        read_at(fd, &h, sizeof h, 0) != (long long)sizeof h || !eg_header_matches(h, all[i].name, all[i].positions)) {
      close(fd);
      continue;
    }
    open_table& t = tables[table_count++];
    t.ending = all[i];
    t.header = h;
    t.fd = fd;
    t.blocks = h.block_count;
    t.resident = nullptr;
  }
}

// Puts the 3-men tables into memory when they take at most half the
// budget; returns the bytes used. A table with a damaged block is closed.
size_t load_small_tables(size_t budget) {
  size_t need = 0;
  for (int i = 0; i < table_count; ++i)
    if (tables[i].ending.men <= 3) need += (size_t)tables[i].blocks * eg_block_bytes;
  if (need > budget / 2) return 0;
  size_t used = 0;
  for (int i = 0; i < table_count; ++i) {
    open_table& t = tables[i];
    if (t.ending.men > 3) continue;
    uint8_t* place = arena + used;
    bool sound = true;
    for (uint32_t b = 0; sound && b < t.blocks; ++b) sound = read_block(t, b, place + (size_t)b * eg_block_bytes);
    if (!sound) {
      close(t.fd);
      t.fd = -1;
      continue;
    }
    t.resident = place;
    used += (size_t)t.blocks * eg_block_bytes;
  }
  // Tables found damaged leave the list.
  int kept = 0;
  for (int i = 0; i < table_count; ++i)
    if (tables[i].fd >= 0) tables[kept++] = tables[i];
  table_count = kept;
  return used;
}

// The byte at an index of a table, or eg_invalid when its block cannot be read.
uint8_t table_byte(int table, uint64_t index) {
  const open_table& t = tables[table];
  const uint32_t block = (uint32_t)(index / eg_block_payload);
  const int offset = (int)(index % eg_block_payload);
  if (t.resident) return t.resident[(size_t)block * eg_block_bytes + offset];
  if (set_count == 0) return eg_invalid;
  const uint32_t set =
      (uint32_t)(((uint64_t)table * 0x9E3779B97F4A7C15ull ^ block * 0xC2B2AE3D27D4EB4Full) >> 33) % (uint32_t)set_count;
  const int first = (int)set * cache_ways;
  const int ways = slot_count - first < cache_ways ? slot_count - first : cache_ways;
  int victim = first;
  for (int w = first; w < first + ways; ++w) {
    if (slots[w].table == table && slots[w].block == block) {
      slots[w].used = ++clock_ticks;
      return slot_data[(size_t)w * eg_block_bytes + offset];
    }
    if (slots[w].used < slots[victim].used) victim = w;
  }
  uint8_t* data = slot_data + (size_t)victim * eg_block_bytes;
  if (!read_block(t, block, data)) {
    slots[victim].table = -1;
    slots[victim].used = 0;
    return eg_invalid;
  }
  slots[victim].table = table;
  slots[victim].block = block;
  slots[victim].used = ++clock_ticks;
  return data[offset];
}

// The table byte of a legal position without en-passant square, or eg_invalid.
uint8_t position_byte(const eg_position& p) {
  if (p.men == 2) return eg_draw;
  const eg_position q = eg_needs_colour_swap(p) ? eg_swap_colours(p) : p;
  const uint64_t material = eg_material_of(q.code, q.men);
  for (int i = 0; i < table_count; ++i)
    if (tables[i].ending.material == material) return table_byte(i, eg_index(tables[i].ending, q));
  return eg_invalid;
}

// The byte with the right to take en passant on ep_square.
uint8_t byte_with_ep(const eg_position& p, int ep_square) {
  const uint8_t plain = position_byte(p);
  if (plain == eg_invalid) return eg_invalid;
  eg_move captures[4];
  const int n = eg_ep_captures(p, ep_square, captures);
  if (n == 0) return plain;
  uint8_t best = eg_draw;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = position_byte(captures[i].child);
    if (b == eg_invalid) return eg_invalid;
    best = i == 0 ? eg_parent_byte(b) : eg_better(best, eg_parent_byte(b));
  }
  eg_move others[eg_max_moves];
  // Without its other moves the position would be mate or stalemate: only
  // the captures count then.
  if (eg_legal_moves(p, others) == 0) return best;
  return eg_better(plain, best);
}

// Reads and checks the lists; false for anything the library cannot answer.
bool read_lists(int player, const int* pieces, const int* squares, eg_position* p, int* ep_square) {
  if (player != 0 && player != 1) return false;
  eg_clear(p);
  int kings[2] = {0, 0};
  for (int i = 0; i < list_entries; ++i) {
    const int code = pieces[i], square = squares[i];
    if (square < 0 || square > 63) return false;
    if (code == 0) {
      *ep_square = square;
      p->side = player;
      return kings[0] == 1 && kings[1] == 1;
    }
    if (code < 1 || code > 12 || p->men == eg_most_men || p->board[square]) return false;
    if (eg_kind_of(code) == eg_pawn && (square < 8 || square >= 56)) return false;
    if (eg_kind_of(code) == eg_king) ++kings[eg_colour_of(code)];
    eg_put(p, code, square);
  }
  return false;  // no end within the list
}

// An en-passant square is one a pawn of the side not to move has just
// passed over: on the third rank behind a white pawn with black to move,
// on the sixth behind a black pawn with white to move, both squares the
// pawn crossed empty.
bool ep_square_possible(const eg_position& p, int ep) {
  if (p.side == 0)
    return ep >= 40 && ep < 48 && p.board[ep - 8] == eg_code(1, eg_pawn) && !p.board[ep] && !p.board[ep + 8];
  return ep >= 16 && ep < 24 && p.board[ep + 8] == eg_code(0, eg_pawn) && !p.board[ep] && !p.board[ep - 8];
}

// The library gives back its memory and files when it is unloaded.
__attribute__((destructor)) void release_at_unload() { release_all(); }

}  // namespace

// The two entry points; on Windows egbb.def exports them.
#if defined(_WIN32)
#define EGBB_EXPORT
#else
#define EGBB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

EGBB_EXPORT void load_egbb_xmen(char* path, int cache_bytes, int load_mode) {
  release_all();
  if (!path || load_mode == 0 || cache_bytes < eg_block_bytes) return;
  open_tables(path);
  if (table_count == 0) return;
  arena = (uint8_t*)std::malloc((size_t)cache_bytes);
  if (!arena) {
    release_all();
    return;
  }
  size_t used = load_small_tables((size_t)cache_bytes);
  used = (used + 63) & ~(size_t)63;
  const size_t left = (size_t)cache_bytes > used ? (size_t)cache_bytes - used : 0;
  slot_count = (int)(left / (eg_block_bytes + sizeof(cache_slot)));
  slot_data = arena + used;
  slots = (cache_slot*)(slot_data + (size_t)slot_count * eg_block_bytes);
  for (int i = 0; i < slot_count; ++i) slots[i] = {-1, 0, 0};
  set_count = (slot_count + cache_ways - 1) / cache_ways;
}

EGBB_EXPORT int probe_egbb_xmen(int player, int* pieces, int* squares) {
  if (table_count == 0 || !pieces || !squares) return eg_unknown_answer;
  eg_position p;
  int ep = 0;
  if (!read_lists(player, pieces, squares, &p, &ep)) return eg_unknown_answer;
  if (eg_in_check(p, p.side ^ 1)) return eg_unknown_answer;
  uint8_t b;
  if (ep != 0) {
    if (!ep_square_possible(p, ep)) return eg_unknown_answer;
    b = byte_with_ep(p, ep);
  } else {
    b = position_byte(p);
  }
  return b == eg_invalid ? eg_unknown_answer : eg_answer(b);
}

}  // extern "C"
