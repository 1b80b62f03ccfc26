// Initialisation, range limits, rounding to the image and the file forms.
#include "tools/trainer/float_network.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Shared by all draws of one initialisation, so the same seed gives the same weights as long as
// the order of the draws stays the same.
uint64_t init_state;
float uniform(float limit) {
  init_state ^= init_state >> 12;
  init_state ^= init_state << 25;
  init_state ^= init_state >> 27;
  const uint64_t r = init_state * 0x2545F4914F6CDD1DULL;
  // The top 24 bits fit a float exactly and map to -limit up to just below limit: r >> 40 equal to
  // 2^23 gives 0.
  return ((float)(r >> 40) / (float)(1 << 24) * 2.0f - 1.0f) * limit;
}

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rounds halves away from zero, then saturates: 0.5 at scale 127 is 63.5 and becomes 64, while
// -1.2 gives -152 and is held at lo, -128.
int round_to(float v, float scale, int lo, int hi) {
  long r = std::lround(v * scale);
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return (int)r;
}

// Copying at most size - 1 bytes into the zeroed field keeps it terminated; a longer text is cut,
// and a null one leaves the field empty.
void copy_text(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text) std::strncpy(field, text, size - 1);
}

}  // namespace

void init_float_network(float_network* net, uint64_t seed) {
  init_state = seed * 0x9E3779B97F4A7C15ULL + 1;
  std::memset(net, 0, sizeof *net);
  // About 30 active rows per view: the sums start spread around the
  // middle of the clip range.
  for (auto& row : net->W0)
    for (float& w : row) w = uniform(0.12f);
  for (float& b : net->B0) b = 0.25f;
  // A uniform draw within sqrt(6 / n) has variance 2 / n, which suits the n = 2 * fn_hidden
  // clipped inputs of each second-layer unit.
  const float l2 = std::sqrt(6.0f / (2 * fn_hidden));
  for (auto& row : net->W1)
    for (float& w : row) w = uniform(l2);
  for (float& b : net->B1) b = 0.1f;
  for (float& w : net->W2) w = uniform(0.5f);
  net->B2 = 0.0f;
}

// The first-layer biases share the range of their weights, whereas the later layers have one range
// for weights and another for biases.
void clamp_float_network(float_network* net) {
  for (auto& row : net->W0)
    for (float& w : row) w = clampf(w, first_layer_min, first_layer_max);
  for (float& b : net->B0) b = clampf(b, first_layer_min, first_layer_max);
  for (auto& row : net->W1)
    for (float& w : row) w = clampf(w, weight_min, weight_max);
  for (float& b : net->B1) b = clampf(b, bias_min, bias_max);
  for (float& w : net->W2) w = clampf(w, weight_min, weight_max);
  net->B2 = clampf(net->B2, bias_min, bias_max);
}

// Weights after the first layer are scaled by 64, everything else by 127. A stored 64 is thus a
// weight of 1.0, and such weights can reach from -2 to 127 / 64, about 1.98.
void quantise_network(const float_network* net, nn_image* image, const char* name, const char* author) {
  // write_image_file stores the struct's raw bytes, so they are all cleared first, padding
  // included.
  std::memset(image, 0, sizeof *image);
  copy_text(image->name, sizeof image->name, name);
  copy_text(image->author, sizeof image->author, author);
  // The fields are 16 bits wide, but the values are held to -128..127, the range
  // write_network_text accepts.
  for (int f = 0; f < fn_inputs; ++f)
    for (int h = 0; h < fn_hidden; ++h) image->W0[f][h] = (int16_t)round_to(net->W0[f][h], 127.0f, -128, 127);
  for (int h = 0; h < fn_hidden; ++h) image->B0[h] = (int16_t)round_to(net->B0[h], 127.0f, -128, 127);
  for (int j = 0; j < fn_layer2; ++j)
    for (int k = 0; k < 2 * fn_hidden; ++k) image->W1[j][k] = (int8_t)round_to(net->W1[j][k], 64.0f, -128, 127);
  for (int j = 0; j < fn_layer2; ++j) {
    image->B1[j] = (int8_t)round_to(net->B1[j], 127.0f, -128, 127);
    image->W2[j] = (int8_t)round_to(net->W2[j], 64.0f, -128, 127);
  }
  image->B2 = (int8_t)round_to(net->B2, 127.0f, -128, 127);
  image->spare = 0;
}

// Divides by the scales of quantise_network, but the rounding stays: 0.3 is stored as 38 and comes
// back as about 0.2992. Name and author are not carried over, so quantising again needs them
// passed in.
void dequantise_network(const nn_image* image, float_network* net) {
  std::memset(net, 0, sizeof *net);
  for (int f = 0; f < fn_inputs; ++f)
    for (int h = 0; h < fn_hidden; ++h) net->W0[f][h] = image->W0[f][h] / 127.0f;
  for (int h = 0; h < fn_hidden; ++h) net->B0[h] = image->B0[h] / 127.0f;
  for (int j = 0; j < fn_layer2; ++j)
    for (int k = 0; k < 2 * fn_hidden; ++k) net->W1[j][k] = image->W1[j][k] / 64.0f;
  for (int j = 0; j < fn_layer2; ++j) {
    net->B1[j] = image->B1[j] / 127.0f;
    net->W2[j] = image->W2[j] / 64.0f;
  }
  net->B2 = image->B2 / 127.0f;
  // An image from elsewhere may hold first-layer values beyond int8.
  clamp_float_network(net);
}

// Runs the network in floats. Each list holds the indices of one view's active inputs, which must
// lie in 0..fn_inputs - 1; the order within a list matters only for float rounding.
float float_network_score(const float_network* net, const int* rows_stm, int count_stm, const int* rows_other,
                          int count_other) {
  // Each thread reuses its own buffer, and every call overwrites all of it, so nothing carries
  // over between positions.
  static thread_local float x[2 * fn_hidden];
  const int* rows[2] = {rows_stm, rows_other};
  const int counts[2] = {count_stm, count_other};
  // Both views go through the same W0 and B0; the side to move always fills the first half, which
  // is how W1 can tell the two apart.
  for (int half = 0; half < 2; ++half) {
    float* out = x + half * fn_hidden;
    for (int h = 0; h < fn_hidden; ++h) out[h] = net->B0[h];
    for (int i = 0; i < counts[half]; ++i) {
      const float* w = net->W0[rows[half][i]];
      for (int h = 0; h < fn_hidden; ++h) out[h] += w[h];
    }
    for (int h = 0; h < fn_hidden; ++h) out[h] = clampf(out[h], 0.0f, 1.0f);
  }
  float y = net->B2;
  for (int j = 0; j < fn_layer2; ++j) {
    float pre = net->B1[j];
    for (int k = 0; k < 2 * fn_hidden; ++k) pre += x[k] * net->W1[j][k];
    // A unit with pre at 1.3 adds its whole W2 weight, one at -0.2 adds nothing. The sum y itself
    // is not clipped.
    y += clampf(pre, 0.0f, 1.0f) * net->W2[j];
  }
  return y * score_per_output;
}

int write_image_file(const nn_image* image, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return -1;
  const bool ok = std::fwrite(image, sizeof *image, 1, f) == 1;
  // Buffered bytes may reach the disk only at the close, so a failed fclose counts as a failed
  // write; it comes first in the test so that the file is closed in either case.
  return (std::fclose(f) == 0 && ok) ? 0 : -1;
}

// Expects the layout write_image_file produces. A file shorter than the struct fails, and image
// may then be partly overwritten.
int read_image_file(nn_image* image, const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const bool ok = std::fread(image, sizeof *image, 1, f) == 1;
  std::fclose(f);
  return ok ? 0 : -1;
}

int write_network_text(const nn_image* image, const char* path) {
  FILE* f = std::fopen(path, "w");
  if (!f) return -1;
  // The text form holds -128..127 only; a wider first-layer value cannot
  // be written faithfully.
  for (int fi = 0; fi < fn_inputs; ++fi)
    for (int h = 0; h < fn_hidden; ++h)
      if (image->W0[fi][h] < -128 || image->W0[fi][h] > 127) {
        std::fclose(f);
        return -1;
      }
  std::fprintf(f, "name=%s\nauthor=%s\nparameters=%d\n", image->name, image->author, nn_parameter_count);
  // W0 is written transposed, unit by unit: the first fn_inputs numbers are all the weights into
  // hidden unit 0. W1 below keeps its order in memory.
  for (int h = 0; h < fn_hidden; ++h)
    for (int fi = 0; fi < fn_inputs; ++fi) std::fprintf(f, "%d\n", image->W0[fi][h]);
  for (int h = 0; h < fn_hidden; ++h) std::fprintf(f, "%d\n", image->B0[h]);
  for (int j = 0; j < fn_layer2; ++j)
    for (int k = 0; k < 2 * fn_hidden; ++k) std::fprintf(f, "%d\n", image->W1[j][k]);
  for (int j = 0; j < fn_layer2; ++j) std::fprintf(f, "%d\n", image->B1[j]);
  for (int j = 0; j < fn_layer2; ++j) std::fprintf(f, "%d\n", image->W2[j]);
  std::fprintf(f, "%d\n", image->B2);
  // The stream's error flag stays set after a failure, so one test here covers every fprintf
  // above.
  const bool ok = !std::ferror(f);
  return (std::fclose(f) == 0 && ok) ? 0 : -1;
}
