/*
 * Runs the start-up steps in a fixed order, evaluation state before hash tables, with the caller
 * choosing the network's source.
 */
#include "search/table_setup.h"

#include "board/keys.h"
#include "eval/evaluate.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "search/tt.h"

void prepare_evaluation_state(network_source source) {
  prepare_evaluation_tables();
  if (source == network_file_or_builtin) {
    load_network();
  } else {
    nn_load_from_memory(&builtin_network_image, nn_image_size);
    network_not_ready = 0;
  }
  allocate_accumulator_stack();
}

void prepare_hash_tables() {
  size_hash_tables();
  allocate_hash_tables();
  init_pawn_hash_keys();
  // Clearing comes last because it needs the allocated memory and the pawn keys have just been
  // redrawn.
  clear_hash_tables();
}

void prepare_engine_tables(network_source source) {
  prepare_evaluation_state(source);
  prepare_hash_tables();
}
