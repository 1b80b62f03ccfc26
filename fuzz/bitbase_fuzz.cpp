// The bitbase library over hostile probe lists and damaged files. The
// library's sources are linked in, so the sanitizers and the coverage see
// them; no engine code is involved.
//
// First byte even: a probe. The rest gives the side (a raw signed byte when
// bit 1 of the first byte is set, else 0 or 1) and up to 12 list entries of
// two signed bytes each (piece code, square), the unused entries zero. The
// answer must be 99999, 0 or a win/loss value above 9800 in size; a known
// answer must not change when the position is mirrored (colours swapped
// and ranks flipped, or files flipped) or when the men are listed in
// another order.
//
// First byte odd: a damaged KQK file. The rest is a list of patches of four
// bytes (a 24-bit offset into the file and the byte to write there); bit 1
// of the first byte truncates the file at the last patch's offset, bit 2
// loads it with a small cache (blocks read on demand) instead of a large
// one (the table held in memory), bit 3 swaps two blocks (numbers from the
// second and third bytes) before the patches. Then positions spread over
// the whole table are probed: every answer must be sound, a position whose
// block is unchanged answers as the undamaged table does (or 99999 when the
// table was refused as a whole), and one in a block moved out of its place
// answers 99999. The directory of the damaged file also holds a FIFO and a
// directory under the names of two other tables, which every load skips
// without waiting.
//
// The tables: the 3-men endings, generated into a temporary directory at
// start-up, or the files of the directory in VELMORA_FUZZ_BITBASES (CI
// points it at the main build's test tables, which add 4-men endings).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "egbb/file_format.h"
#include "egbb/file_io.h"
#include "egbb/generate.h"
#include "egbb/rules.h"
#include "egbb/table.h"
#include "egbb/values.h"

extern "C" void load_egbb_xmen(char* path, int cache_bytes, int load_mode);
extern "C" int probe_egbb_xmen(int player, int* pieces, int* squares);

namespace {

constexpr int list_entries = 12;
constexpr int large_cache = 4 << 20;
constexpr int small_cache = 3 * eg_block_bytes;
constexpr int probes_per_file = 64;

std::string temporary_root, good_dir, damaged_dir;
std::vector<uint8_t> good_kqk;      // the undamaged KQK file
std::vector<int> good_kqk_answers;  // its answer at every index (99999 where no position)
eg_ending kqk;
int loaded = -1;  // 0 good tables, 1 damaged file with a large cache, 2 with a small one

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bitbase fuzz: %s\n", what);
  std::abort();
}

void load(int which) {
  if (loaded == which && which == 0) return;
  const std::string& dir = which == 0 ? good_dir : damaged_dir;
  std::vector<char> path(dir.begin(), dir.end());
  path.push_back('\0');
  load_egbb_xmen(path.data(), which == 2 ? small_cache : large_cache, 3);
  loaded = which;
}

uint32_t kqk_blocks() { return eg_block_count(kqk.positions); }

bool sound(int answer) {
  if (answer == eg_unknown_answer || answer == 0) return true;
  const int size = answer < 0 ? -answer : answer;
  return size <= eg_win_base && size > eg_win_base - 100;  // -9900: mated
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void generate_three_men(const std::string& dir) {
  const char* plain[] = {"KQK", "KRK", "KBK", "KNK"};
  std::vector<eg_table_in_memory> made(5);
  eg_table_set none;
  for (int i = 0; i < 4; ++i) {
    eg_ending e;
    if (!eg_ending_from_name(plain[i], &e) || eg_generate(e, none, &made[i]) < 0 ||
        !eg_write_table(dir.c_str(), made[i]))
      fail("could not generate the 3-men tables");
  }
  eg_table_set promotions;
  for (int i = 0; i < 4; ++i) promotions.tables.push_back(&made[i]);
  eg_ending kpk;
  if (!eg_ending_from_name("KPK", &kpk) || eg_generate(kpk, promotions, &made[4]) < 0 ||
      !eg_write_table(dir.c_str(), made[4]))
    fail("could not generate KPK");
}

int mirrored_code(int code) { return code >= 1 && code <= 6 ? code + 6 : code >= 7 && code <= 12 ? code - 6 : code; }

// Checks the answer of a list against its mirror images and a reordering.
void probe_lists(int player, const int* pieces, const int* squares) {
  int p[list_entries], s[list_entries];
  std::memcpy(p, pieces, sizeof p);
  std::memcpy(s, squares, sizeof s);
  const int answer = probe_egbb_xmen(player, p, s);
  if (!sound(answer)) fail("answer out of range");
  if (std::memcmp(p, pieces, sizeof p) || std::memcmp(s, squares, sizeof s)) fail("the probe wrote into its lists");
  if (answer == eg_unknown_answer) return;
  int end = 0;
  while (end < list_entries && pieces[end] != 0) ++end;
  // Colours swapped, ranks flipped, the other side to move.
  for (int i = 0; i < list_entries; ++i) {
    p[i] = mirrored_code(pieces[i]);
    s[i] = i < end || squares[i] != 0 ? squares[i] ^ 56 : 0;
  }
  if (probe_egbb_xmen(player ^ 1, p, s) != answer) fail("the colour mirror answers differently");
  // Files flipped (there is no castling in these endings).
  for (int i = 0; i < list_entries; ++i) {
    p[i] = pieces[i];
    s[i] = i < end || squares[i] != 0 ? squares[i] ^ 7 : 0;
  }
  if (probe_egbb_xmen(player, p, s) != answer) fail("the file mirror answers differently");
  // The men in reverse order.
  for (int i = 0; i < list_entries; ++i) {
    p[i] = i < end ? pieces[end - 1 - i] : pieces[i];
    s[i] = i < end ? squares[end - 1 - i] : squares[i];
  }
  if (probe_egbb_xmen(player, p, s) != answer) fail("another order of the men answers differently");
}

void probe_input(const uint8_t* data, size_t size) {
  load(0);
  int player = size > 1 ? (data[0] & 2 ? (int8_t)data[1] : data[1] & 1) : 0;
  int pieces[list_entries] = {}, squares[list_entries] = {};
  for (int i = 0; i < list_entries && 2 + 2 * i + 1 < (int)size; ++i) {
    pieces[i] = (int8_t)data[2 + 2 * i];
    squares[i] = (int8_t)data[3 + 2 * i];
  }
  probe_lists(player, pieces, squares);
}

// The KQK position at an index in the lists of the library.
bool kqk_lists(uint64_t index, int* player, int* pieces, int* squares) {
  eg_position p;
  if (!eg_decode(kqk, index, &p)) return false;
  int n = 0;
  for (int i = 0; i < p.men; ++i) {
    pieces[n] = p.code[i];
    squares[n++] = p.square[i];
  }
  for (int i = n; i < list_entries; ++i) pieces[i] = squares[i] = 0;
  *player = p.side;
  return true;
}

void damaged_input(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = good_kqk;
  const uint32_t blocks = kqk_blocks();
  std::vector<bool> block_changed(file.size() / eg_block_bytes + 2, false);
  std::vector<bool> block_moved(block_changed.size(), false);
  if ((data[0] & 8) && size >= 3) {
    const uint32_t a = data[1] % blocks, b = data[2] % blocks;
    uint8_t* first = file.data() + eg_header_bytes + (size_t)a * eg_block_bytes;
    uint8_t* second = file.data() + eg_header_bytes + (size_t)b * eg_block_bytes;
    if (a != b && std::memcmp(first, second, eg_block_payload)) {
      std::swap_ranges(first, first + eg_block_bytes, second);
      block_moved[a] = block_moved[b] = true;
    }
  }
  bool header_changed = false;
  size_t last = file.size();
  for (size_t at = 1; at + 4 <= size; at += 4) {
    const size_t offset = ((size_t)data[at] << 16 | (size_t)data[at + 1] << 8 | data[at + 2]) % file.size();
    last = offset;
    if (file[offset] == data[at + 3]) continue;
    file[offset] = data[at + 3];
    if (offset < (size_t)eg_header_bytes) header_changed = true;
    else block_changed[(offset - eg_header_bytes) / eg_block_bytes] = true;
  }
  const bool truncated = (data[0] & 2) && last < file.size();
  if (truncated) file.resize(last);
  const std::string path = damaged_dir + "/KQK" + eg_file_extension;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("cannot write the damaged file");
  if (!file.empty() && std::fwrite(file.data(), 1, file.size(), f) != file.size())
    fail("cannot write the damaged file");
  std::fclose(f);
  load((data[0] & 4) ? 2 : 1);

  int answers[probes_per_file], good_answers[probes_per_file];
  bool same_block[probes_per_file], any_known = false;
  for (int i = 0; i < probes_per_file; ++i) {
    const uint64_t index = kqk.positions * (uint64_t)i / probes_per_file + (size ? data[(i * 7) % size] : 0);
    int player, pieces[list_entries], squares[list_entries];
    answers[i] = good_answers[i] = eg_unknown_answer;
    same_block[i] = false;
    if (index >= kqk.positions || !kqk_lists(index, &player, pieces, squares)) continue;
    answers[i] = probe_egbb_xmen(player, pieces, squares);
    if (!sound(answers[i])) fail("answer out of range from a damaged file");
    const uint64_t block = index / eg_block_payload;
    same_block[i] = !header_changed && !truncated && !block_changed[block] && !block_moved[block];
    if (block_moved[block] && !block_changed[block] && answers[i] != eg_unknown_answer)
      fail("a block moved out of its place answers");
    any_known |= answers[i] != eg_unknown_answer;
  }
  for (int i = 0; i < probes_per_file; ++i) {
    const uint64_t index = kqk.positions * (uint64_t)i / probes_per_file + (size ? data[(i * 7) % size] : 0);
    if (index < kqk.positions) good_answers[i] = good_kqk_answers[index];
  }
  // A file of the wrong size is refused whole. (A changed header that still
  // passes every check would be a forged header, not damage: not checked.)
  if (truncated && any_known) fail("a truncated file was loaded");
  const bool small = (data[0] & 4) != 0;
  for (int i = 0; i < probes_per_file; ++i) {
    if (!same_block[i]) continue;
    if (answers[i] == good_answers[i]) continue;
    if (answers[i] == eg_unknown_answer && !small) continue;  // the table was refused whole
    fail("an undamaged block answers differently");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir_template[] = "/tmp/velmora-bitbase-fuzz-XXXXXX";
  if (!mkdtemp(dir_template)) fail("no temporary directory");
  const std::string root = temporary_root = dir_template;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(temporary_root, ignored);
  });
  damaged_dir = root + "/damaged";
  if (mkdir(damaged_dir.c_str(), 0700) != 0) fail("no directory for the damaged file");
  // Special files under the names of tables: the loader must skip them
  // without waiting (a FIFO opened for reading waits for a writer).
  if (mkfifo((damaged_dir + "/KRK" + eg_file_extension).c_str(), 0600) != 0 ||
      mkdir((damaged_dir + "/KBK" + eg_file_extension).c_str(), 0700) != 0)
    fail("no special files");
  const char* given = std::getenv("VELMORA_FUZZ_BITBASES");
  if (given && *given) {
    good_dir = given;
  } else {
    good_dir = root + "/tables";
    if (mkdir(good_dir.c_str(), 0700) != 0) fail("no directory for the tables");
    generate_three_men(good_dir);
  }
  good_kqk = read_file(good_dir + "/KQK" + eg_file_extension);
  if (!eg_ending_from_name("KQK", &kqk) || good_kqk.size() != eg_file_size(kqk.positions)) fail("no sound KQK table");
  load(0);
  good_kqk_answers.assign(kqk.positions, eg_unknown_answer);
  for (uint64_t index = 0; index < kqk.positions; ++index) {
    int player, pieces[list_entries], squares[list_entries];
    if (kqk_lists(index, &player, pieces, squares)) good_kqk_answers[index] = probe_egbb_xmen(player, pieces, squares);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) damaged_input(data, size);
  else probe_input(data, size);
  return 0;
}
