// Comparison of an exported image, run through the engine's own integer
// forward pass, with the float network and the teacher's scores.
#pragma once
#include <cstdint>
#include <vector>

#include "nn/network.h"
#include "tools/datagen/training_record.h"
#include "tools/trainer/float_network.h"

struct check_report {
  int64_t positions;
  double float_vs_engine;     // mean |float - engine| (internal units)
  double float_minus_engine;  // mean (float - engine)
  double engine_vs_teacher;   // mean |engine - teacher|
  double engine_teacher_correlation;
  double float_vs_teacher;  // mean |float - teacher|
  double float_teacher_correlation;
};

// Scores every record with nn_evaluate on the engine's network_image as it
// is loaded now, and with `net` when it is not null.
check_report check_loaded_network(const float_network* net, const std::vector<training_record>& records, int threads);
void print_check_report(const check_report& r);

// Moves the image's output bias so the engine's scores are not offset from
// the float network's on average (the integer divisions truncate toward
// zero). Loads the image into network_image. Returns the change of B2.
int correct_output_bias(nn_image* image, const float_network* net, const std::vector<training_record>& records,
                        int threads);

// Writes the image's text form in a fresh directory, converts it back with
// the engine's converter and compares. 0 when identical, -1 otherwise.
int check_text_round_trip(const nn_image* image);
