// The trainer's float network: the engine's network (768 -> 2 x 1024 -> 32
// -> 1) in float, with the scales that make the integer forward pass of the
// engine compute (nearly) the same function once the parameters are
// rounded to the image's integer types.
//
// Scales (float value -> image integer):
//   first layer W0, B0:   x 127  (an accumulator of 1.0 is the clip point 127)
//   layer-2 W1, output W2: x 64  (the integer sums are divided by 64)
//   biases B1, B2:        x 127  (they enter as 64 x bias next to x 127 x 64 sums)
// Activations are clamp(., 0, 1) in float and 0..127 in the engine. The float
// output y maps to the engine score as y x 127 x 25 / 16 internal units.
#pragma once
#include <cstddef>
#include <cstdint>

#include "nn/network.h"

constexpr int fn_inputs = 768;
constexpr int fn_hidden = 1024;
constexpr int fn_layer2 = 32;
constexpr float score_per_output = 127.0f * 25.0f / 16.0f;  // 198.4375

// Limits of the float parameters, so that rounding stays inside the
// integer types: int8 range for every layer (W0 and B0 too, so that the
// text form, which holds only -128..127, represents the image exactly).
constexpr float first_layer_min = -128.0f / 127.0f, first_layer_max = 1.0f;
constexpr float weight_min = -128.0f / 64.0f, weight_max = 127.0f / 64.0f;
constexpr float bias_min = -128.0f / 127.0f, bias_max = 1.0f;

// All parameters in one flat block so optimiser state can mirror it.
struct float_network {
  float W0[fn_inputs][fn_hidden];
  float B0[fn_hidden];
  float W1[fn_layer2][2 * fn_hidden];  // row = layer-2 unit, as in the image
  float B1[fn_layer2];
  float W2[fn_layer2];
  float B2;
  float pad[15];
};
constexpr size_t fn_parameter_floats = sizeof(float_network) / sizeof(float);

void init_float_network(float_network* net, uint64_t seed);
// Keeps every parameter inside the range its integer type can hold.
void clamp_float_network(float_network* net);
// Rounds into an image; texts are copied with zero padding.
void quantise_network(const float_network* net, nn_image* image, const char* name, const char* author);
// The image's parameters as float parameters (to resume from a network).
void dequantise_network(const nn_image* image, float_network* net);

// Float evaluation of one position from its feature rows (the side to
// move's view first); the result is in internal units.
float float_network_score(const float_network* net, const int* rows_stm, int count_stm, const int* rows_other,
                          int count_other);

// Image file and text form; 0 on success, -1 on failure.
int write_image_file(const nn_image* image, const char* path);
int read_image_file(nn_image* image, const char* path);
int write_network_text(const nn_image* image, const char* path);
