// Multithreaded training of the float network with Adam.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/training_record.h"
#include "tools/trainer/float_network.h"

struct training_settings {
  int threads = 0;  // 0: one per core
  int epochs = 8;
  int batch_size = 4096;
  float learning_rate = 1e-3f;
  float final_learning_rate = 3e-5f;  // cosine decay from the first to this
  int warmup_batches = 100;
  float score_weight = 1.0f;  // 1: the score alone, 0: the game result alone
  float sigmoid_scale = 400;  // internal units: p = sigmoid(score / scale)
  uint64_t seed = 1;
  // Forward passes with every parameter rounded to the image's grid and the
  // engine's truncations (gradients pass straight through to the float
  // parameters): fine-tuning that shrinks the rounding loss of the export.
  bool quantised_forward = false;
  const char* checkpoint_path = nullptr;  // written after every epoch
};

// Optimiser state next to the parameters, so training can be resumed.
struct training_state {
  float_network net;
  float_network m;  // Adam first moments
  float_network v;  // Adam second moments
  int64_t step;
  int32_t epochs_done;
};

// Loss of the network on a set: the mean of (sigmoid(out/scale) - target)^2,
// and the mean absolute difference from the stored scores in internal units.
struct set_loss {
  double loss;
  double score_error;
  int64_t positions;
};

set_loss evaluate_set(const float_network* net, const std::vector<training_record>& records,
                      const training_settings& s);

// Runs the remaining epochs on `train`, printing a progress line and, per
// epoch, the training and validation losses and the speed.
void train_network(training_state* state, const std::vector<training_record>& train,
                   const std::vector<training_record>& validation, const training_settings& s);

int save_training_state(const training_state* state, const char* path);
int load_training_state(training_state* state, const char* path);
