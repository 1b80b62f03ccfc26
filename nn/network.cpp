// The network image in use (with the copies of its second layer by group,
// by pair, by unit and by input that the forms of the forward pass read),
// the compiled-in image, the two loaders, the start-up load, the "Use NNUE"
// switch and the converter from the text form "network.txt" to the binary
// file "velmora.nn".
#include "nn/network.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/build.h"
#include "platform/files.h"
#include "runtime/output.h"
#include "runtime/settings.h"

// The image bytes are embedded by the assembler (.incbin) with 64-byte
// alignment; the reference gives them the image's layout.
extern "C" const unsigned char builtin_network_image_data[];

alignas(64) nn_image network_image;
const nn_image& builtin_network_image = *reinterpret_cast<const nn_image*>(builtin_network_image_data);
int network_not_ready = 1;

alignas(64) int8_t w1_by_group[nn_input_groups][4 * nn_layer2];
alignas(64) int8_t w1_by_pair[nn_hidden][2 * nn_layer2];
alignas(64) int8_t w1_by_unit[nn_hidden][2 * nn_layer2];
alignas(64) int8_t w1_by_input[2 * nn_hidden][nn_layer2];
alignas(64) int32_t w1_group_offsets[nn_input_groups];
alignas(64) uint8_t w1_input_bounds[2 * nn_hidden];
alignas(64) uint16_t w1_pair_offsets[nn_hidden];
alignas(64) int16_t b1_by_packed_row[nn_layer2];
alignas(64) int16_t w2_by_packed_row[nn_layer2];
#if defined(__SSE4_1__)
alignas(64) uint8_t w0_narrow[nn_inputs][nn_hidden];
int w0_narrow_exact = 0;

// The byte copy of W0 where every weight fits (see network.h).
static void prepare_narrow_rows() {
  w0_narrow_exact = 0;
  for (const auto& row : network_image.W0)
    for (int16_t w : row)
      if (w < -128 || w > 127) return;
  for (int f = 0; f < nn_inputs; ++f)
    for (int c = 0; c < nn_hidden; c += nn_narrow_chunk)
      for (int b = 0; b < nn_narrow_chunk; ++b)
        w0_narrow[f][c + b] = (uint8_t)(network_image.W0[f][c + nn_narrow_lane(b)] + 128);
  w0_narrow_exact = 1;
}
#endif

void prepare_forward_weights() {
  for (int g = 0; g < nn_input_groups; ++g)
    for (int r = 0; r < nn_layer2; ++r)
      for (int j = 0; j < 4; ++j) w1_by_group[g][4 * r + j] = network_image.W1[r][4 * g + j];
  for (int p = 0; p < nn_hidden; ++p)
    for (int r = 0; r < nn_layer2; ++r)
      for (int j = 0; j < 2; ++j) w1_by_pair[p][2 * r + j] = network_image.W1[r][2 * p + j];
  for (int k = 0; k < 2 * nn_hidden; ++k)
    for (int r = 0; r < nn_layer2; ++r) w1_by_input[k][r] = network_image.W1[r][k];
  // Each 8 groups in the order of the 32-bit lanes of the AVX2 lister's
  // packs: groups 0, 1, 4, 5, 2, 3, 6, 7.
  static const int group_lane[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  for (int g = 0; g < nn_input_groups; ++g) w1_group_offsets[g / 8 * 8 + group_lane[g % 8]] = g * 4 * nn_layer2;
  for (int k = 0; k < nn_hidden; ++k) {
    w1_pair_offsets[k] = (uint16_t)(k * 2 * nn_layer2 + 1);
    for (int j = 0; j < 2; ++j) {
      int largest = 0;
      for (int r = 0; r < nn_layer2; ++r) {
        const int8_t w = network_image.W1[r][j * nn_hidden + k];
        w1_by_unit[k][2 * r + j] = w;
        largest = std::max(largest, std::abs((int)w));
      }
      w1_input_bounds[2 * k + j] = (uint8_t)std::min(largest, 127);
    }
  }
  for (int i = 0; i < nn_layer2; ++i) {
    b1_by_packed_row[i] = (int16_t)(64 * network_image.B1[nn_packed_row(i)]);
    w2_by_packed_row[i] = network_image.W2[nn_packed_row(i)];
  }
#if defined(__SSE4_1__)
  prepare_narrow_rows();
#endif
}

// The two text fields may fill all 256 bytes without a terminator, so they
// are always printed with a bound.
int nn_load(const char* path) {
  memset(&network_image, 0, sizeof(network_image));
  if (path == nullptr) return -1;
  // A FIFO or a directory of that name is no network file (and opening a
  // FIFO must not wait for a writer).
  FILE* file = open_regular_file(path);
  if (file == nullptr) return -1;
  size_t got = fread(&network_image, 1, nn_image_size, file);
  fclose(file);
  if (got != nn_image_size) return -1;  // the part read stays in the image
  prepare_forward_weights();
  print_direct("info debug NN infos : %.256s by %.256s\n", network_image.name, network_image.author);
  return 0;
}

int nn_load_from_memory(const void* data, size_t size) {
  memset(&network_image, 0, sizeof(network_image));
  if (data == nullptr || size < nn_image_size) return -1;
  memcpy(&network_image, data, nn_image_size);
  prepare_forward_weights();
  print_direct("info debug NN memory load: %.256s by %.256s\n", network_image.name, network_image.author);
  return 0;
}

namespace {

// The Android builds report a network that could not be loaded at all, in
// the form of the dialect (0 console, 1 xboard, 2 UCI); the aarch64 build,
// which reads the file only in the console, names only the compiled-in
// image outside it.
void report_no_network() {
  const bool file_tried = !build_android_arm64 || protocol_mode == 0;
  const char* what = file_tried ? "file missing and embedded load failed" : "embedded load failed";
  const char* prefix = protocol_mode == 2 ? "info debug " : protocol_mode == 1 ? "# " : "";
  print_and_log(output_protocol, "%sERROR: no NN available (%s)\n", prefix, what);
}

}  // namespace

void load_network() {
  // The aarch64 Android build takes the compiled-in image directly outside
  // the console.
  const bool try_file = !build_android_arm64 || protocol_mode == 0;
  int result = try_file ? nn_load("velmora.nn") : -1;
  if (result != 0) result = nn_load_from_memory(&builtin_network_image, nn_image_size);
  network_not_ready = build_android ? result : 0;
  if (network_not_ready != 0) report_no_network();
}

// ---------------------------------------------------------------------------
// Converter

namespace {

const char text_file_name[] = "network.txt";
const char network_file_name[] = "velmora.nn";
const char temporary_file_name[] = "velmora.nn.tmp";

constexpr int line_limit = 255;  // characters per line read; longer lines continue

// Reads one line of at most 255 characters into line (always terminated),
// keeping the newline when it fits, as a text-mode fgets with a 256-byte
// buffer does. A "\r\n" pair counts as one newline, so files written with
// either line end read alike. Returns 0 at end of input with nothing read.
int read_text_line(FILE* file, char (&line)[line_limit + 1]) {
  int length = 0;
  while (length < line_limit) {
    int c = getc(file);
    if (c == EOF) break;
    if (c == '\r') {
      int next = getc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, file);
      }
    }
    line[length++] = (char)c;
    if (c == '\n') break;
  }
  line[length] = '\0';
  return length > 0;
}

// Removes the line end left by read_text_line.
void strip_line_end(char* line) {
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
}

// Parses a decimal integer after optional white space; whatever follows the
// number is ignored. Returns 1 when a number in [low, high] was read.
int parse_integer(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || v < low || v > high) return 0;
  *value = v;
  return 1;
}

// Reads a "key=" line; *rest points at the text after the key, without the
// line end.
int read_keyed_line(FILE* file, const char* key, char (&line)[line_limit + 1], const char** rest) {
  if (!read_text_line(file, line)) return 0;
  strip_line_end(line);
  size_t key_length = strlen(key);
  if (strncmp(line, key, key_length) != 0) return 0;
  *rest = line + key_length;
  return 1;
}

// Reads one value line of the parameter part; values are -128..127.
int read_value(FILE* file, int* value) {
  char line[line_limit + 1];
  long v = 0;
  if (!read_text_line(file, line) || !parse_integer(line, -128, 127, &v)) return 0;
  *value = (int)v;
  return 1;
}

void print_parse_error(const char* part) { print_direct("info debug NN file : ERROR while parsing '%s'\n", part); }

// Reads name, author, the claimed count and the 853,057 values into image.
// Returns 1 on success; on failure the message of the failing part has been
// printed.
int read_network_text(FILE* file, nn_image* image, long* claimed) {
  char line[line_limit + 1];
  const char* rest = nullptr;

  if (!read_keyed_line(file, "name=", line, &rest) || rest[0] == '\0') {
    print_parse_error("name");
    return 0;
  }
  snprintf(image->name, sizeof(image->name), "%s", rest);

  if (!read_keyed_line(file, "author=", line, &rest) || rest[0] == '\0') {
    print_parse_error("author");
    return 0;
  }
  snprintf(image->author, sizeof(image->author), "%s", rest);

  if (!read_keyed_line(file, "parameters=", line, &rest) || !parse_integer(rest, INT_MIN, INT_MAX, claimed)) {
    print_parse_error("parameters");
    return 0;
  }

  int v = 0;
  // W0 is listed by hidden unit, then input feature: transposed against the image.
  for (int h = 0; h < nn_hidden; ++h) {
    for (int f = 0; f < nn_inputs; ++f) {
      if (!read_value(file, &v)) {
        print_parse_error("W0");
        return 0;
      }
      image->W0[f][h] = (int16_t)v;
    }
  }
  for (int h = 0; h < nn_hidden; ++h) {
    if (!read_value(file, &v)) {
      print_parse_error("B0");
      return 0;
    }
    image->B0[h] = (int16_t)v;
  }
  for (int j = 0; j < nn_layer2; ++j) {
    for (int k = 0; k < 2 * nn_hidden; ++k) {
      if (!read_value(file, &v)) {
        print_parse_error("W1");
        return 0;
      }
      image->W1[j][k] = (int8_t)v;
    }
  }
  for (int j = 0; j < nn_layer2; ++j) {
    if (!read_value(file, &v)) {
      print_parse_error("B1");
      return 0;
    }
    image->B1[j] = (int8_t)v;
  }
  for (int j = 0; j < nn_layer2; ++j) {
    if (!read_value(file, &v)) {
      print_parse_error("W2");
      return 0;
    }
    image->W2[j] = (int8_t)v;
  }
  if (!read_value(file, &v)) {
    print_parse_error("B2");
    return 0;
  }
  image->B2 = (int8_t)v;
  return 1;
}

// Writes the image to a temporary file and moves it onto "velmora.nn"
// (replacing an older one, on Windows too), so that a failed or short write
// never leaves a truncated network file behind (nor replaces a good one).
// Returns 1 on success.
int save_network_file(const nn_image* image) {
  FILE* file = fopen(temporary_file_name, "wb");
  if (file == nullptr) return 0;
  int ok = fwrite(image, 1, nn_image_size, file) == nn_image_size;
  if (fflush(file) != 0) ok = 0;
  if (fclose(file) != 0) ok = 0;
  if (ok && !replace_file(temporary_file_name, network_file_name)) ok = 0;
  if (!ok) remove(temporary_file_name);
  return ok;
}

}  // namespace

int nn_convert() {
  print_direct("info debug NN file : conversion...\n");
  nn_image* image = static_cast<nn_image*>(calloc(1, sizeof(nn_image)));
  if (image == nullptr) {
    print_direct("info debug NN file : ERROR while allocating memory\n");
    return -1;
  }
  FILE* file = fopen(text_file_name, "r");
  if (file == nullptr) {
    print_direct("info debug NN file : ERROR while opening 'network.txt'\n");
    free(image);
    return -1;
  }
  long claimed = 0;
  int parsed = read_network_text(file, image, &claimed);
  fclose(file);
  if (!parsed) {
    free(image);
    return -1;
  }
  print_direct("info debug NN file : %i loaded parameters\n", nn_parameter_count);
  print_direct("info debug NN file : %i expected parameters\n", (int)claimed);
  if (claimed != nn_parameter_count) {
    print_direct("info debug NN file : ERROR 'loaded' and 'expected' values differ\n");
    free(image);
    return -1;
  }
  int saved = save_network_file(image);
  free(image);
  if (!saved) {
    print_direct("info debug NN file : ERROR while saving network\n");
    return -1;
  }
  return 0;
}
