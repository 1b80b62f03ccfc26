// The console dialect of the real program, driven over pipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/console_session.h"

namespace {

// Expected replies are compared with this text as whole lines, and it is also fed back through
// "sb", so it must stay spelled exactly as the engine prints a FEN, counters included.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Matches on the prefix "hash " plus the name, so the padding between the name and the equals sign
// does not matter, and returns what follows "= ". When no line of the reply carries the name, the
// result is an empty string.
std::string hash_line(const std::vector<std::string>& reply, const std::string& name) {
  for (const auto& line : reply)
    if (line.rfind("hash " + name, 0) == 0) return line.substr(line.find("= ") + 2);
  return "";
}

// Pins the whole start-up text by position, because a front end sees these lines before the first
// prompt. The sizes of the evaluation and pawn tables are matched by pattern, so they may change
// without touching the test.
TEST(ConsoleStartup, LinesInOrderThenPromptAndBye) {
  const console_transcript t = run_console({});
  // ASSERT leaves the test at once, so a short transcript cannot be indexed past its end. The
  // equality check on the size further down then catches surplus lines.
  ASSERT_GE(t.startup.size(), 12u);
  EXPECT_EQ(t.startup[0], "Velmora 8.0 Winboard/Uci Chess Engine (Based in Ostrel).");
  EXPECT_FALSE(t.startup[1].empty());  // the authorship line
  EXPECT_EQ(t.startup[2].rfind("info debug ", 0), 0u) << t.startup[2];
  EXPECT_EQ(t.startup[3], "Table Hash Size 8 Mb.");
  EXPECT_TRUE(std::regex_match(t.startup[4], std::regex("Eval Hash Size [0-9]+ Mb\\."))) << t.startup[4];
  EXPECT_TRUE(std::regex_match(t.startup[5], std::regex("Pawn Hash Size [0-9]+ Mb\\."))) << t.startup[5];
  EXPECT_EQ(t.startup[6], "Velmora use NN eval.");
  EXPECT_EQ(t.startup[7], "No Opening Book.");
  EXPECT_EQ(t.startup[8], "Egbb Path: ./egbb/");
  EXPECT_EQ(t.startup[9], "Bitbases not loaded!");
  EXPECT_EQ(t.startup[10], "\"help\" displays a list of commands.");
  EXPECT_EQ(t.startup[11], "");
  EXPECT_EQ(t.startup.size(), 12u);
  // No command was given, yet there is one reply: the session is closed with "quit" unless the
  // third argument of run_console is false. That closing reply is why other tests may find one
  // more entry than they sent commands.
  ASSERT_EQ(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({"Bye!"}));
  EXPECT_EQ(t.exit_status, 0);
}

// The extra first line moves each later line down by one, and the book takes three lines where "No
// Opening Book." took one. So the bitbase path goes from index 8 to 8 + 1 + 2 = 11.
TEST(ConsoleStartup, HandCraftedEvalAndBookWords) {
  const console_transcript t = run_console({}, {"hash", "8", "--hce", "own_book", "book_file", "my.bin"});
  ASSERT_GE(t.startup.size(), 14u);
  EXPECT_EQ(t.startup[0], "VELMORA HCE eval will be used");
  EXPECT_EQ(t.startup[1], "Velmora 8.0 Winboard/Uci Chess Engine (Based in Ostrel).");
  EXPECT_EQ(t.startup[7], "Velmora use HCE eval.");
  EXPECT_EQ(t.startup[8], "Velmora use Opening Book.");
  EXPECT_EQ(t.startup[9], "Opening Book path: my.bin");
  EXPECT_EQ(t.startup[10], "Opening book missing!");
  EXPECT_EQ(t.startup[11], "Egbb Path: ./egbb/");
}

// Passing false leaves out the closing "quit", so the program meets the end of its input at a
// prompt. That prompt is what makes the second, empty reply.
TEST(ConsoleExit, EndOfInputEndsQuietly) {
  const console_transcript t = run_console({"fen"}, {"hash", "8"}, false);
  ASSERT_EQ(t.replies.size(), 2u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({start_fen}));
  EXPECT_TRUE(t.replies[1].empty());  // the last prompt, then nothing: no "Bye!"
  EXPECT_EQ(t.exit_status, 0);
}

// The "fen" behind "quit" is already in the pipe when the program ends. A second reply here would
// mean that it had been read after all.
TEST(ConsoleExit, QuitEndsAtOnceAndLaterInputIsNotRead) {
  const console_transcript t = run_console({"quit", "fen"}, {"hash", "8"}, false);
  ASSERT_EQ(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({"Bye!"}));
  EXPECT_EQ(t.exit_status, 0);
}

// The reply is compared as a whole, tabs and both empty lines included, so a change to the help
// text must be made here too. The words "white" and "black", which the console also accepts, are
// not in the list.
TEST(ConsoleCommands, HelpListsTwentyLinesBetweenEmptyLines) {
  const console_transcript t = run_console({"help"});
  const std::vector<std::string> expected = {
      "",
      "on\t- computer plays for the side to move",
      "off\t- computer stops playing",
      "st n\t- search for n seconds per move",
      "sd n\t- search n ply per move",
      "new\t- starts a new game",
      "sb s\t- set board position using s (fen notation)",
      "fen\t- print the board position as a fen string",
      "board\t- display the board",
      "list\t- display list of pieces on board",
      "eval\t- static eval in cp",
      "imbal\t- info for imbalance",
      "see\t- static exchange eval for a square",
      "undo\t- takes back a move",
      "hint\t- hint a move for board with 1 sec search time",
      "hash\t- print hash key",
      "perft n\t- run the built-in perft in n depth",
      "bench\t- run the built-in benchmark",
      "test\t- run the built-in test",
      "quit\t- exit the program",
      "Enter moves in coordinate notation, e.g., e2e4, e7e8Q",
      "",
  };
  ASSERT_GE(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0], expected);
}

TEST(ConsoleCommands, BoardPictureOfStartAndAfterDoublePush) {
  const console_transcript t = run_console({"board", "e2e4", "board"});
  const std::vector<std::string> start = {
      "",
      "8  r n b q k b n r",
      "7  p p p p p p p p",
      "6  . . . . . . . .",
      "5  . . . . . . . .",
      "4  . . . . . . . .",
      "3  . . . . . . . .",
      "2  P P P P P P P P",
      "1  R N B Q K B N R",
      "",
      "   a b c d e f g h",
      "",
      "side: w",
      "castle: 15",
      "enpassant: -1",
      "",
  };
  ASSERT_GE(t.replies.size(), 3u);
  EXPECT_EQ(t.replies[0], start);
  EXPECT_TRUE(t.replies[1].empty());
  const auto& after = t.replies[2];
  ASSERT_EQ(after.size(), start.size());
  EXPECT_EQ(after[5], "4  . . . . P . . .");
  EXPECT_EQ(after[7], "2  P P P P . P P P");
  EXPECT_EQ(after[12], "side: b");
  // Squares count from a8 = 0 along each rank down to h1 = 63. The third rank is row 5 from the
  // top and e is column 4, so e3 is 5 * 8 + 4 = 44.
  EXPECT_EQ(after[14], "enpassant: 44");  // e3
}

// Set-up commands and moves get replies of their own, so the "fen" answers sit at the even
// indices. The set-up has unusual counters, 7 and 33, to show that they are taken from the text
// and not reset.
TEST(ConsoleCommands, FenFollowsMovesAndSetUps) {
  const console_transcript t =
      run_console({"fen", "e2e4", "fen", "sb 4k3/8/8/8/8/8/8/4K2R w K - 7 33", "fen", "new", "fen"});
  ASSERT_GE(t.replies.size(), 7u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({start_fen}));
  // The e3 square is written after the double push even though no black pawn stands where it could
  // capture there.
  EXPECT_EQ(t.replies[2], std::vector<std::string>({"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}));
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"4k3/8/8/8/8/8/8/4K2R w K - 7 33"}));
  EXPECT_EQ(t.replies[6], std::vector<std::string>({start_fen}));
}

// The counts leave out the kings, while the square lists include them. The order is part of the
// check: knight, rooks, then king for White, with a1 (56) before h1 (63). The knight on b2 is row
// 6, column 1, so 6 * 8 + 1 = 49.
TEST(ConsoleCommands, ListShowsCountsThenSquaresInListOrder) {
  const console_transcript t = run_console({"sb 4k3/2p5/8/8/8/8/1N6/R3K2R w KQ - 0 1", "list"});
  const std::vector<std::string> expected = {
      "Number of white pawns: 0",
      "Number of white knights: 1",
      "Number of white bishops: 0",
      "Number of white rooks: 2",
      "Number of white queens: 0",
      "Number of black pawns: 1",
      "Number of black knights: 0",
      "Number of black bishops: 0",
      "Number of black rooks: 0",
      "Number of black queens: 0",
      "",
      "white knight on square: 49",
      "white rook on square: 56",
      "white rook on square: 63",
      "white king on square: 60",
      "",
      "black pawn on square: 10",
      "black king on square: 4",
  };
  ASSERT_GE(t.replies.size(), 2u);
  EXPECT_EQ(t.replies[1], expected);
}

// Runs the same session once with the network and once without it. Both must print a single line
// of the same form, but a size is demanded of the hand-written evaluation alone, so the test does
// not depend on what the network thinks of four extra queens.
TEST(ConsoleCommands, EvalPrintsOneLineInBothEvaluations) {
  for (const char* eval_word : {"use_nn", "no_nn"}) {
    const console_transcript t =
        run_console({"eval", "sb 4k3/8/8/8/8/8/8/QQQQK3 w - - 0 1", "eval"}, {"hash", "8", eval_word});
    ASSERT_GE(t.replies.size(), 3u) << eval_word;
    ASSERT_EQ(t.replies[0].size(), 1u) << eval_word;
    EXPECT_TRUE(std::regex_match(t.replies[0][0], std::regex("Static Eval = -?[0-9]+ cp"))) << t.replies[0][0];
    ASSERT_EQ(t.replies[2].size(), 1u);
    int score = 0;
    ASSERT_EQ(std::sscanf(t.replies[2][0].c_str(), "Static Eval = %d cp", &score), 1);
    if (std::string(eval_word) == "no_nn") {
      EXPECT_GT(score, 1000) << "four queens up";
    }
  }
}

// Each move takes up a reply as well, so the "hash" answers used below are numbers 0, 2, 4, 10,
// 12, 17 and 19. Inserting a command shifts all the later indices.
TEST(ConsoleCommands, HashShowsPolyglotAndNativeKeys) {
  const console_transcript t = run_console({"hash", "e2e4", "hash", "d7d5", "hash", "sb " + std::string(start_fen),
                                            "g1f3", "g8f6", "f3g1", "f6g8", "hash", "g1f3",
                                            "hash", "new",  "e2e4", "d7d5", "e4e5", "hash",
                                            "f7f5", "hash"});
  ASSERT_GE(t.replies.size(), 20u);
  const auto& start = t.replies[0];
  ASSERT_EQ(start.size(), 4u);
  for (const auto& line : start)
    EXPECT_TRUE(std::regex_match(line, std::regex("hash (book    |polyglot|native  |pawn    ) = [0-9a-f]{16}")))
        << line;
  // "book" and "polyglot" are expected to agree in the positions where both are checked. Unlike
  // the native key, they are compared with fixed values, since opening books in the Polyglot
  // format are looked up by exactly these numbers.
  EXPECT_EQ(hash_line(start, "book"), "463b96181691fc9c");
  EXPECT_EQ(hash_line(start, "polyglot"), "463b96181691fc9c");
  // The published Polyglot keys after 1.e4, 1.e4 d5 and, with an e.p.
  // capture possible, 1.e4 d5 2.e5 f5.
  EXPECT_EQ(hash_line(t.replies[2], "book"), "823c9b50fd114196");
  EXPECT_EQ(hash_line(t.replies[2], "polyglot"), "823c9b50fd114196");
  EXPECT_EQ(hash_line(t.replies[4], "book"), "0756b94461c50fb0");
  EXPECT_EQ(hash_line(t.replies[4], "polyglot"), "0756b94461c50fb0");
  EXPECT_EQ(hash_line(t.replies[17], "polyglot"), "662fafb965db29d4");
  // After 2.e5 f5 the white pawn on e5 can take on f6, so this key includes the en passant file.
  // After 1.e4 no black pawn can capture on e3, and the Polyglot rules leave the file out.
  EXPECT_EQ(hash_line(t.replies[19], "book"), "22a48b5a8e47ff78");
  EXPECT_EQ(hash_line(t.replies[19], "polyglot"), "22a48b5a8e47ff78");
  // The native key follows the moves: back to the start by knight moves, it
  // is the start key again; the pawn key changes only with pawns.
  const std::string native_start = hash_line(start, "native");
  const std::string pawn_start = hash_line(start, "pawn");
  EXPECT_NE(hash_line(t.replies[2], "native"), native_start);
  EXPECT_NE(hash_line(t.replies[2], "pawn"), pawn_start);
  // Four knight moves restore the placement, but the move counters have advanced. Getting the
  // first key back therefore also shows that the counters do not enter it.
  EXPECT_EQ(hash_line(t.replies[10], "native"), native_start);
  EXPECT_EQ(hash_line(t.replies[10], "polyglot"), "463b96181691fc9c");
  EXPECT_NE(hash_line(t.replies[12], "native"), native_start);
  // One knight has moved here, so the native key must differ while the pawn key must not.
  EXPECT_EQ(hash_line(t.replies[12], "pawn"), pawn_start);
}

// The answers are read word by word, so three separate lines and the single line "w 59 27" work
// alike. They are used up by the dialogue and get no prompt of their own, which is why the second
// "see" is reply 3 and not reply 6.
TEST(ConsoleCommands, SeeDialogueReadsTheFollowingInput) {
  const console_transcript t = run_console({
      "sb 4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "see", "w", "59", "27",  // rook takes a loose pawn
      "sb 2k5/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "see", "w 59 27",      // the pawn is defended
  });
  ASSERT_GE(t.replies.size(), 4u);
  // The prompts end without a line break and each answer is printed back after its prompt, so the
  // whole dialogue forms one line. 59 is d1 (7 * 8 + 3) and 27 is d5 (3 * 8 + 3).
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"side? (w/b) wsquare from? (0-63) 59square to? (0-63) 27",
                                                    "SEE = 100 cp", "SEE_fast = 100 cp"}));
  // The rook wins a pawn for 100 and is then lost to the pawn on c6 for 500, which leaves -400.
  // The fast variant must reach the same figure.
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"side? (w/b) wsquare from? (0-63) 59square to? (0-63) 27",
                                                    "SEE = -400 cp", "SEE_fast = -400 cp"}));
}

// Answers the exchange evaluation could not take are turned away before it
// runs (it indexes the board by them).
TEST(ConsoleCommands, SeeRejectsBadAnswers) {
  const console_transcript t =
      run_console({"see", "q",   "52", "36", "see", "w",   "x", "36", "see",         "w",  "64",
                   "0",   "see", "b",  "-1", "8",   "see", "w", "12", "99999999999", "fen"});
  ASSERT_GE(t.replies.size(), 6u);
  const std::string refusal = "SEE needs a side w or b and two squares 0-63.";
  EXPECT_EQ(t.replies[0],
            std::vector<std::string>({"side? (w/b) qsquare from? (0-63) 52square to? (0-63) 36", refusal}));
  // The unreadable "x" is dropped with its question, so 36 still answers the next one. If it
  // stayed in the input, the second question would fail as well.
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"side? (w/b) wsquare from? (0-63) Fail to read square from",
                                                    "square to? (0-63) 36", refusal}));
  // These three dialogues give 64, which is one past h1, then -1, then a number too large for a
  // 32-bit int. Just the closing refusal is pinned, along with the absence of a result line,
  // because the echo of such numbers is not the point.
  for (int i = 2; i < 5; ++i) {
    ASSERT_FALSE(t.replies[i].empty());
    EXPECT_EQ(t.replies[i].back(), refusal);
    for (const auto& line : t.replies[i]) EXPECT_EQ(line.find("SEE ="), std::string::npos);
  }
  // A correct "fen" reply shows that the five dialogues used up exactly their own answers. A word
  // left over would have been taken for a command and moved the replies out of step.
  EXPECT_EQ(t.replies[5], std::vector<std::string>({start_fen}));
}

// With the input closed, each of the three questions still reports its own failure, then comes the
// refusal, and the program leaves normally instead of waiting or asking again.
TEST(ConsoleCommands, SeeAtEndOfInputReportsFailedReads) {
  const console_transcript t = run_console({"see"}, {"hash", "8"}, false);
  ASSERT_GE(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0],
            std::vector<std::string>({"side? (w/b) Fail to read side", "square from? (0-63) Fail to read square from",
                                      "square to? (0-63) Fail to read square to",
                                      "SEE needs a side w or b and two squares 0-63."}));
  EXPECT_EQ(t.exit_status, 0);
}

// The depth 3 table has two heading lines, one row for each of the depths 0 to 3 and an empty
// line, seven in all. The counts 20, 400 and 8902 belong to the start position, so the e2e4 played
// before must not influence them.
TEST(ConsoleCommands, PerftSetsTheStartPositionAndCounts) {
  const console_transcript t = run_console({"e2e4", "perft 3", "fen", "perft -1", "perft", "perft x"});
  ASSERT_GE(t.replies.size(), 6u);
  const auto& table = t.replies[1];
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0], "Performance Test");
  EXPECT_EQ(table[1], "Ply\tSeconds\tNodes");
  const unsigned long long expected[4] = {1, 20, 400, 8902};
  for (int i = 0; i < 4; ++i) {
    int ply = -1, seconds = -1;
    unsigned long long nodes = 0;
    ASSERT_EQ(std::sscanf(table[2 + i].c_str(), "%d:\t%d\t%llu", &ply, &seconds, &nodes), 3) << table[2 + i];
    EXPECT_EQ(ply, i);
    EXPECT_GE(seconds, 0);
    EXPECT_EQ(nodes, expected[i]);
  }
  EXPECT_EQ(table[6], "");
  // The earlier e2e4 is gone for good: perft leaves the start position on the board and does not
  // bring back the game that was in progress.
  EXPECT_EQ(t.replies[2], std::vector<std::string>({start_fen}));
  // A negative depth is still a number, so it is accepted and prints the headings with no rows. A
  // missing or unreadable depth is an error instead.
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"Performance Test", "Ply\tSeconds\tNodes", ""}));
  // Without a depth nothing runs on a stale number.
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"Error (perft needs a depth): perft"}));
  EXPECT_EQ(t.replies[5], std::vector<std::string>({"Error (perft needs a depth): perft x"}));
}

// Several blanks after "sb" are skipped. The empty board is refused as it has no kings, and the
// "fen" after each failed attempt proves that the earlier set-up survived.
TEST(ConsoleCommands, SbSetsUpOrKeepsThePosition) {
  const console_transcript t =
      run_console({"sb   8/8/8/8/8/8/8/K1k5 b - - 3 40", "fen", "sb", "fen", "sb 8/8/8/8/8/8/8/8 w - - 0 1", "fen"});
  ASSERT_GE(t.replies.size(), 6u);
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"8/8/8/8/8/8/8/K1k5 b - - 3 40"}));
  EXPECT_TRUE(t.replies[2].empty());  // no blank, nothing done
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"8/8/8/8/8/8/8/K1k5 b - - 3 40"}));
  ASSERT_EQ(t.replies[4].size(), 1u);  // a rejected position is reported ...
  // Compares the beginning alone, so the rest of the message may change.
  EXPECT_EQ(t.replies[4][0].rfind("Illegal position", 0), 0u) << t.replies[4][0];
  EXPECT_EQ(t.replies[5], std::vector<std::string>({"8/8/8/8/8/8/8/K1k5 b - - 3 40"}));  // ... and ignored
}

// "white" would leave black's king on the rook's file with white to move:
// refused, and the engine, switched on, plays black's move instead of
// taking the king.
TEST(ConsoleCommands, WhiteOrBlackNeverLeavesTheOtherSideInCheck) {
  const console_transcript t =
      run_console({"sb 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", "white", "fen", "e2e8", "sd 1", "on", "fen"});
  ASSERT_GE(t.replies.size(), 7u);
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"Illegal position (the side not to move is in check): white"}));
  EXPECT_EQ(t.replies[2], std::vector<std::string>({"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"}));
  // As "white" was refused it is still Black's move, so the white rook may not capture on e8.
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"Illegal move: e2e8"}));
  const std::string reply = computer_move(t.replies[5]);
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(reply.substr(0, 2), "e8") << reply;  // the king steps out of check
  ASSERT_EQ(t.replies[6].size(), 1u);
  // The castling field of this position is "-", so a small k in the FEN can come from nothing but
  // the black king on the board.
  EXPECT_NE(t.replies[6][0].find('k'), std::string::npos) << t.replies[6][0];
}

// Replies 1, 5, 8 and 11 hold the positions to compare. The third "undo" in a row after two moves
// has nothing left to take back and must not disturb the board.
TEST(ConsoleCommands, UndoTakesBackButNeverPastTheSetUp) {
  const console_transcript t = run_console({
      "undo",
      "fen",  // nothing to take back
      "e2e4",
      "e7e5",
      "undo",
      "fen",
      "undo",
      "undo",
      "fen",  // two moves back, then no further
      "sb rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 30",
      "undo",
      "fen",
  });
  ASSERT_GE(t.replies.size(), 12u);
  EXPECT_EQ(t.replies[1], std::vector<std::string>({start_fen}));
  // Taking back e7e5 must also restore the state that e2e4 left behind, here the e3 square and the
  // counters, and not just the pawn.
  EXPECT_EQ(t.replies[5], std::vector<std::string>({"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}));
  EXPECT_EQ(t.replies[8], std::vector<std::string>({start_fen}));
  // A set-up at move 30 has history plies below it, but no moves to undo.
  EXPECT_EQ(t.replies[11], std::vector<std::string>({"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 30"}));
}

// After the undo it is White's turn again, the side the engine was playing. If it were still
// switched on it would move at once, and the "fen" would not show the start position.
TEST(ConsoleCommands, UndoStopsTheEngine) {
  const console_transcript t = run_console({"sd 1", "on", "undo", "fen"});
  ASSERT_GE(t.replies.size(), 4u);
  EXPECT_FALSE(computer_move(t.replies[1]).empty());
  EXPECT_TRUE(t.replies[2].empty());  // no new engine move after the undo
  EXPECT_EQ(t.replies[3], std::vector<std::string>({start_fen}));
}

// The hint uses a time limit of its own, so the test searches again with "on" afterwards to see
// that "sd 2" was put back. Without that, the later search could run far deeper than row 3.
TEST(ConsoleCommands, HintSearchesWithoutMovingAndKeepsTheLimits) {
  const console_transcript t = run_console({"sd 2", "hint", "fen", "on"});
  ASSERT_GE(t.replies.size(), 4u);
  const auto& hint = t.replies[1];
  ASSERT_EQ(hint.size(), 2u);
  EXPECT_EQ(hint[0], "searching ...");
  EXPECT_TRUE(std::regex_match(hint[1], std::regex("Hint: [a-h][1-8][a-h][1-8]"))) << hint[1];
  EXPECT_EQ(t.replies[2], std::vector<std::string>({start_fen}));
  // "sd 2" holds again after the hint's one-second search (the driver may
  // close with a row numbered one past the limit).
  EXPECT_GE(deepest_thinking_row(t.replies[3]), 2);
  EXPECT_LE(deepest_thinking_row(t.replies[3]), 3);
}

// Black is mated by the rook on h8, with the white king guarding a7 and b7. There is no move to
// suggest, so the "Hint:" line must be missing altogether.
TEST(ConsoleCommands, HintInAMatedPositionFindsNothing) {
  const console_transcript t = run_console({"sb k6R/8/1K6/8/8/8/8/8 b - - 0 1", "hint"});
  ASSERT_GE(t.replies.size(), 2u);
  EXPECT_EQ(t.replies[1], std::vector<std::string>({"searching ..."}));
}

// White's first move is left to the engine, and e7e5 is a legal answer to whatever it chooses.
// After that it is White's turn again, and the second "on" shows which depth is in force.
TEST(ConsoleCommands, SdLimitsTheDepthAndStAndSdNeedANumber) {
  const console_transcript t = run_console({"sd 3", "on", "off", "sd", "st", "st x", "e7e5", "on"});
  ASSERT_GE(t.replies.size(), 8u);
  EXPECT_GE(deepest_thinking_row(t.replies[1]), 3);
  EXPECT_LE(deepest_thinking_row(t.replies[1]), 4);
  EXPECT_FALSE(computer_move(t.replies[1]).empty());
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"Error (sd needs a depth): sd"}));
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"Error (st needs a number of seconds): st"}));
  EXPECT_EQ(t.replies[5], std::vector<std::string>({"Error (st needs a number of seconds): st x"}));
  // The rejected commands left "sd 3" in force.
  EXPECT_GE(deepest_thinking_row(t.replies[7]), 3);
  EXPECT_LE(deepest_thinking_row(t.replies[7]), 4);
}

TEST(ConsoleCommands, SdAboveTheSearchLimitIsCutTo128) {
  // A mate in one: every iteration is quick, so the depth limit is reached.
  const console_transcript t = run_console({"sb k7/8/1K6/8/8/8/8/7R w - - 0 1", "sd 500", "on"});
  ASSERT_GE(t.replies.size(), 3u);
  const int deepest = deepest_thinking_row(t.replies[2]);
  EXPECT_GE(deepest, 128);
  EXPECT_LE(deepest, 129);  // the driver's closing line may carry the next number
  // The greatest depth must not cost the answer: the rook move to h8 is the mate and has to be
  // played at the end.
  EXPECT_EQ(computer_move(t.replies[2]), "h1h8");
}

// Reply 1 belongs to the search with no time and reply 3 to the one with a second, played for the
// other side after the first move. The second case shows that a normal budget works again after 0.
TEST(ConsoleCommands, StSetsAPerMoveTime) {
  // "st 0" is a budget of 0: the thinking rows stay off under 20 ms, but
  // for the one that comes with the answer, for the iteration that chose it.
  const console_transcript t = run_console({"st 0", "on", "st 1", "on"});
  ASSERT_GE(t.replies.size(), 4u);
  const std::string quick = computer_move(t.replies[1]);
  EXPECT_FALSE(quick.empty());
  EXPECT_GE(deepest_thinking_row(t.replies[1]), 1);
  int rows = 0;
  for (const auto& line : t.replies[1]) {
    int depth = 0;
    char first[8] = {};
    // Reads the depth, skips the node and score columns and takes the first move of the line, at
    // most 7 characters plus the terminator. The heading and other text do not start with a
    // number, so they fail to give both values and are passed over.
    if (std::sscanf(line.c_str(), "%d %*s %*s %7s", &depth, first) != 2) continue;
    ++rows;
    EXPECT_EQ(first, quick) << line;
  }
  EXPECT_EQ(rows, 1);
  EXPECT_FALSE(computer_move(t.replies[3]).empty());
  EXPECT_GE(deepest_thinking_row(t.replies[3]), 1);
}

// The moves chosen at depth 1 are not fixed, so the test looks at the rank a move starts from. In
// its first moves White can start from nowhere but ranks 1 and 2, or go on with a piece already
// moved, hence the rank check is made on the first move alone.
TEST(ConsoleCommands, OnPlaysTheSideToMoveUntilOff) {
  // b8c6 is legal whatever white's first two moves were.
  const console_transcript t = run_console({"sd 1", "on", "e7e5", "off", "b8c6", "fen"});
  ASSERT_GE(t.replies.size(), 6u);
  const std::string first = computer_move(t.replies[1]);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_TRUE(first[1] == '1' || first[1] == '2') << first;  // a white move
  const std::string second = computer_move(t.replies[2]);    // the engine answers the user's move
  ASSERT_EQ(second.size(), 4u);
  EXPECT_TRUE(t.replies[3].empty());
  EXPECT_EQ(computer_move(t.replies[4]), "");  // off: the user's move stands alone
  ASSERT_EQ(t.replies[5].size(), 1u);
  EXPECT_NE(t.replies[5][0].find(" w "), std::string::npos) << t.replies[5][0];
}

// Each case runs in a fresh process and ends with "fen", which must give back the set-up text
// unchanged. The FENs in the table therefore have to be in the exact form the engine prints.
TEST(ConsoleMoves, ErrorRepliesLeaveThePositionUnchanged) {
  struct move_case {
    const char* fen;
    const char* move;
    const char* reply;
  };
  // Text shaped like a move, even a1a9 with a rank off the board, is answered as an illegal move,
  // and other text as an unknown command, capital E2E4 included. In the last two cases the piece
  // can move that way but its king would stand in check: the bishop is pinned by the rook on e8,
  // and e2 is attacked by the queen.
  const move_case cases[] = {
      {start_fen, "e2e5", "Illegal move: e2e5"},
      {start_fen, "a1a9", "Illegal move: a1a9"},
      {start_fen, "xyz", "Error (unknown command): xyz"},
      {start_fen, "e2", "Error (unknown command): e2"},
      {start_fen, "uci", "Error (unknown command): uci"},
      {start_fen, "E2E4", "Error (unknown command): E2E4"},
      {"4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", "Illegal move (King is in check): e2d3"},
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1e2", "Illegal move (King is in check): e1e2"},
  };
  for (const auto& c : cases) {
    const console_transcript t = run_console({std::string("sb ") + c.fen, c.move, "fen"});
    ASSERT_GE(t.replies.size(), 3u) << c.move;
    EXPECT_EQ(t.replies[1], std::vector<std::string>({c.reply})) << c.move;
    EXPECT_EQ(t.replies[2], std::vector<std::string>({c.fen})) << c.move;
  }
}

// With no letter, or with an unknown one such as x, the pawn becomes a queen, and both cases of a
// letter are accepted. The move number stays 1, since it goes up after Black's move.
TEST(ConsoleMoves, PromotionLetters) {
  struct promotion_case {
    const char* move;
    const char* fen_after;
  };
  const promotion_case cases[] = {
      {"e7e8", "4Q3/8/8/8/8/8/k7/4K3 b - - 0 1"},  {"e7e8q", "4Q3/8/8/8/8/8/k7/4K3 b - - 0 1"},
      {"e7e8Q", "4Q3/8/8/8/8/8/k7/4K3 b - - 0 1"}, {"e7e8n", "4N3/8/8/8/8/8/k7/4K3 b - - 0 1"},
      {"e7e8B", "4B3/8/8/8/8/8/k7/4K3 b - - 0 1"}, {"e7e8r", "4R3/8/8/8/8/8/k7/4K3 b - - 0 1"},
      {"e7e8x", "4Q3/8/8/8/8/8/k7/4K3 b - - 0 1"},
  };
  for (const auto& c : cases) {
    const console_transcript t = run_console({"sb 8/4P3/8/8/8/8/k7/4K3 w - - 0 1", c.move, "fen"});
    ASSERT_GE(t.replies.size(), 3u) << c.move;
    EXPECT_TRUE(t.replies[1].empty()) << c.move;
    EXPECT_EQ(t.replies[2], std::vector<std::string>({c.fen_after})) << c.move;
  }
}

// "white" and "black" hand the move to a side. The key is that of the new
// side to move (as if set up from its FEN), and the moves made before were
// made by the other sides, so they can no longer be taken back.
TEST(ConsoleSides, WhiteAndBlackSetTheSideTheKeyAndTheEngine) {
  // Differs from the FEN after a plain e2e4 in two fields: White is to move and the e3 square is
  // gone. Handing over the move has to clear that square, or the "fen" reply would not match this
  // text.
  const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
  const console_transcript t = run_console({"e2e4", "white", "fen", "hash", "sb " + after_e4, "hash"});
  ASSERT_GE(t.replies.size(), 6u);
  EXPECT_EQ(t.replies[2], std::vector<std::string>({after_e4}));
  EXPECT_EQ(hash_line(t.replies[3], "native"), hash_line(t.replies[5], "native"));
  EXPECT_EQ(hash_line(t.replies[3], "polyglot"), hash_line(t.replies[5], "polyglot"));
}

// If e2e4 were taken back here, the pawn would return to e2 with the wrong side's history behind
// it. Both the FEN and the rank 2 line of the picture, index 7, must still show it gone.
TEST(ConsoleSides, UndoAfterASideChangeDoesNothing) {
  const console_transcript t = run_console({"e2e4", "white", "undo", "fen", "board"});
  ASSERT_GE(t.replies.size(), 5u);
  EXPECT_EQ(t.replies[3], std::vector<std::string>({"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"}));
  ASSERT_GE(t.replies[4].size(), 8u);
  EXPECT_EQ(t.replies[4][7], "2  P P P P . P P P");
}

// The side named is the one the user moves for. The reply to the side command must be empty,
// because the engine waits for the user's move and answers that one, as the rank its own move
// starts from shows.
TEST(ConsoleSides, TheEnginePlaysTheOtherSide) {
  {
    // "black": black to move, the engine plays white and answers black's move.
    const console_transcript t = run_console({"sd 1", "black", "e7e5", "fen"});
    ASSERT_GE(t.replies.size(), 4u);
    EXPECT_TRUE(t.replies[1].empty());  // black to move: the engine (white) waits
    const std::string white_reply = computer_move(t.replies[2]);
    ASSERT_EQ(white_reply.size(), 4u);
    EXPECT_TRUE(white_reply[1] == '1' || white_reply[1] == '2') << white_reply;
    ASSERT_EQ(t.replies[3].size(), 1u);
    EXPECT_NE(t.replies[3][0].find(" b "), std::string::npos) << t.replies[3][0];
  }
  {
    // "white": white to move, the engine plays black.
    const console_transcript t = run_console({"sd 1", "e2e4", "white", "d2d4", "fen"});
    ASSERT_GE(t.replies.size(), 5u);
    EXPECT_TRUE(t.replies[2].empty());
    const std::string black_reply = computer_move(t.replies[3]);
    ASSERT_EQ(black_reply.size(), 4u);
    EXPECT_TRUE(black_reply[1] == '7' || black_reply[1] == '8') << black_reply;
    ASSERT_EQ(t.replies[4].size(), 1u);
    EXPECT_NE(t.replies[4][0].find(" w "), std::string::npos) << t.replies[4][0];
  }
}

// "imbal" prints the two statistics entries of the material on the board,
// and nothing for material outside the tables (two queens of one colour).
// With the network off, "eval" at the start is the tempo plus the
// statistics term of 55 percent over 5,264 positions.
TEST(ConsoleCommands, ImbalShowsTheMaterialStatistics) {
  const console_transcript t = run_console({"imbal", "sb 4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", "imbal",
                                            "sb 4k3/8/8/8/8/8/4P3/R3K2r w - - 0 1", "imbal", "new", "eval"},
                                           {"hash", "8", "no_nn"});
  ASSERT_GE(t.replies.size(), 7u);
  EXPECT_EQ(t.replies[0], std::vector<std::string>({"Percentage: 55", "Positions: 5264"}));
  // Not even an empty line is printed for material outside the tables, so the reply has no
  // entries.
  EXPECT_EQ(t.replies[2], std::vector<std::string>{});
  EXPECT_EQ(t.replies[4], std::vector<std::string>({"Percentage: 61", "Positions: 20084"}));
  // An exact figure that follows the tempo bonus and the statistics, so changing either moves it.
  // The "new" before it is needed, as the rook ending would otherwise still be on the board.
  EXPECT_EQ(t.replies[6], std::vector<std::string>({"Static Eval = 27 cp"}));
}

// Console input and the console's own replies stay out of the log; the
// game-end announcements and the status messages go in.
TEST(ConsoleLog, OnlyMessagesAndResultsAreLogged) {
  const std::string dir = make_temp_dir();
  {
    engine_process engine({"hash", "8", "log"}, dir);
    engine.write("console\nsb k7/8/1K6/8/8/8/8/7R w - - 0 1\nfen\nh1h8\nquit\n");
    engine.close_input();
    engine.read_all();
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  // The log is read after the process has ended, when everything has been written. "console" is
  // logged because it arrives before the console mode starts, while "sb", "fen" and the mating
  // move h1h8 leave no entry, and the result the mate brings about does.
  const std::vector<std::string> log = text_file_lines(dir + "/velmora.log");
  EXPECT_EQ(log, std::vector<std::string>({"<-- console", "--> Bitbases not loaded!", "--> 1-0 {White mates}"}));
}

// Four inputs and the closing "quit" give five replies, so a blank line still counts as one
// prompt. An "unknown command" error for the spaces or the tab would show up as a non-empty reply.
TEST(ConsoleCommands, BlankLinesOnlyPromptAgain) {
  const console_transcript t = run_console({"", "   ", "\t", "fen"});
  ASSERT_EQ(t.replies.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.replies[i].empty());
  EXPECT_EQ(t.replies[3], std::vector<std::string>({start_fen}));
}

}  // namespace
