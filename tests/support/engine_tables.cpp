/*
 * Prepares the engine's tables once per program; hash_size_mb is set before prepare_engine_tables,
 * which is not passed a size.
 */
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
#include "search/table_setup.h"
#include "eval/evaluate.h"

void prepare_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  generate_zobrist_keys();
  hash_size_mb = 16;
  prepare_engine_tables(network_builtin);
  install_dialect_polls();
}
