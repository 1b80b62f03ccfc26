// A test fixture that starts the program in UCI in a temporary directory
// of its own (8 MB hash) and removes the directory afterwards.
#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/engine_process.h"

class uci_session_test : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  // Starts the engine, "uci" answered and the first preparation done.
  engine_process& start() {
    engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
    EXPECT_TRUE(uci_start(*engine));
    EXPECT_TRUE(uci_sync(*engine));
    return *engine;
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};
