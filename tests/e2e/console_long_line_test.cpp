// Over-long console lines: the command line holds 255 characters; the rest
// of a longer line is dropped, never read as a further command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/console_session.h"

namespace {

// The tests feed whole sessions to the program and compare the reply at each prompt, so a tail
// read as a further command would add a reply or shift the later ones. With run_console,
// replies[i] belongs to command i and the closing "quit" adds one more. The last test drives the
// process itself, because run_console ends each command with a newline.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(ConsoleLongLines, AWordIsCutAt255CharactersAndTheRestDropped) {
  const std::string w255(255, 'x');
  const std::string w256 = std::string(255, 'y') + "z";
  // The inner "fen" begins at character 302, past the cut; five replies, for four commands and
  // "quit", show that it did not run.
  const std::string huge = std::string(300, 'q') + " fen " + std::string(5000, 'r');
  const console_transcript t = run_console({w255, w256, huge, "fen"});
  ASSERT_EQ(t.replies.size(), 5u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({"Error (unknown command): " + w255}));
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"Error (unknown command): " + std::string(255, 'y')}));
  EXPECT_EQ(t.replies[2], std::vector<std::string>({"Error (unknown command): " + std::string(255, 'q')}));
  EXPECT_EQ(t.replies[3], std::vector<std::string>({start_fen}));
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"Bye!"}));
}

TEST(ConsoleLongLines, ACommandWithALongTailStillWorks) {
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  const console_transcript t =
      run_console({"sb " + fen + std::string(400, ' ') + "garbage", "fen", "board" + std::string(1000, ' ') + "x",
                   "e1g1" + std::string(600, '!'), "fen"});
  ASSERT_EQ(t.replies.size(), 6u);
  EXPECT_EQ(t.replies[1], std::vector<std::string>({fen}));
  EXPECT_EQ(t.replies[2].size(), 16u);  // the board picture
  // A move is read from the first characters of its word.
  EXPECT_TRUE(t.replies[3].empty());
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"4k3/8/8/8/8/8/8/5RK1 b - - 1 1"}));
}

TEST(ConsoleLongLines, SeeAnswersFromLongLines) {
  // Each "see" takes the next three lines as its answers. The word of 255 w's left by the cut is
  // no valid side, yet 59 and 27 are still consumed, so the second "see" is reply 2. Squares count
  // from a8 = 0: 59 is d1 and 27 is d5, where the rook wins an undefended pawn.
  const console_transcript t = run_console({"sb 4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "see", std::string(300, 'w'), "59",
                                            "27", "see", "w", "00000000000000000059", "27"});
  ASSERT_GE(t.replies.size(), 3u);
  ASSERT_FALSE(t.replies[1].empty());
  EXPECT_EQ(t.replies[1].back(), "SEE needs a side w or b and two squares 0-63.");
  // Leading zeros do not make a square unreadable.
  EXPECT_EQ(t.replies[2], std::vector<std::string>({"side? (w/b) wsquare from? (0-63) 59square to? (0-63) 27",
                                                    "SEE = 100 cp", "SEE_fast = 100 cp"}));
}

TEST(ConsoleLongLines, TheLastLineWithoutALineEndIsRead) {
  engine_process engine({"hash", "8"}, make_temp_dir());
  engine.write("console\nfen");
  engine.close_input();
  const console_transcript t = split_console_output(engine.read_all());
  EXPECT_EQ(engine.wait_exit(), 0);
  ASSERT_GE(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({start_fen}));
}

}  // namespace
