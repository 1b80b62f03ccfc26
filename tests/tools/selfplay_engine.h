// The engine as the self-play generator prepares it, once per test program.
#pragma once
#include <gtest/gtest.h>

#include "tools/selfplay/selfplay_game.h"

inline void prepare_selfplay_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  ASSERT_EQ(init_selfplay_engine(nullptr, 1, 16), 0);
}
