#include "tests/support/engine_tables.h"

#include "board/fen.h"
#include "board/keys.h"
#include "eval/activity.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "front/startup.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "search/tt.h"
#include "eval/evaluate.h"

void prepare_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  generate_zobrist_keys();
  prepare_evaluation_tables();
  nn_load_from_memory(&builtin_network_image, nn_image_size);
  network_not_ready = 0;
  allocate_accumulator_stack();
  hash_size_mb = 16;
  size_hash_tables();
  allocate_hash_tables();
  init_pawn_hash_keys();
  clear_hash_tables();
  install_dialect_polls();
}
