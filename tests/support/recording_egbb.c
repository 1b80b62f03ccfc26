/* A stand-in bitbase library for the bridge's tests: it records every call
   and answers every probe with a value the test sets. */
#include <string.h>

static int load_calls, probe_calls, last_cache, last_mode, answer = 99999;
static char last_path[128];
static int last_player, last_pieces[12], last_squares[12];

void load_egbb_xmen(char* path, int cache_bytes, int load_mode) {
  ++load_calls;
  strncpy(last_path, path, sizeof last_path - 1);
  last_cache = cache_bytes;
  last_mode = load_mode;
}

int probe_egbb_xmen(int player, int* pieces, int* squares) {
  ++probe_calls;
  last_player = player;
  memcpy(last_pieces, pieces, sizeof last_pieces);
  memcpy(last_squares, squares, sizeof last_squares);
  return answer;
}

/* For the tests. */
void recording_set_answer(int value) { answer = value; }
int recording_probe_calls(void) { return probe_calls; }
int recording_load_calls(void) { return load_calls; }
const char* recording_last_path(void) { return last_path; }
int recording_last_cache(void) { return last_cache; }
int recording_last_mode(void) { return last_mode; }
int recording_last_player(void) { return last_player; }
const int* recording_last_pieces(void) { return last_pieces; }
const int* recording_last_squares(void) { return last_squares; }
