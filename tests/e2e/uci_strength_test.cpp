// Strength options over pipes: the messages each change prints (once per
// change), clamping and unknown values, the new Elo a "ucinewgame" draws at
// a preset, the depth limit in play, "Random_Move", and the MultiPV search,
// which plays at full strength.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

class UciStrength : public ::testing::Test {
 public:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  engine_process& start() {
    init_engine_for_tests();
    engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
    EXPECT_TRUE(uci_start(*engine));
    EXPECT_TRUE(uci_sync(*engine));
    return *engine;
  }
  // Sends a command and returns the "info string" lines it printed.
  std::vector<std::string> messages_of(const std::string& command) {
    engine->send(command);
    std::vector<std::string> seen;
    EXPECT_TRUE(uci_sync(*engine, &seen));
    std::vector<std::string> out;
    for (const auto& s : seen)
      if (s.rfind("info string ", 0) == 0) out.push_back(s);
    return out;
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

struct step {
  const char* command;
  std::vector<const char*> messages;  // regular expressions, in order
};

void run_steps(UciStrength& t, const std::vector<step>& steps) {
  for (const step& s : steps) {
    const auto got = t.messages_of(s.command);
    ASSERT_EQ(got.size(), s.messages.size()) << s.command << (got.empty() ? "" : ": " + got[0]);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(std::regex_match(got[i], std::regex(s.messages[i]))) << s.command << ": " << got[i];
  }
}

struct session_case {
  const char* name;
  std::vector<step> steps;
};
void PrintTo(const session_case& c, std::ostream* os) { *os << c.name; }

class StrengthSessions : public UciStrength, public ::testing::WithParamInterface<session_case> {};

TEST_P(StrengthSessions, PrintTheirMessagesOncePerChange) {
  start();
  run_steps(*this, GetParam().steps);
}

#define SET(name, value) "setoption name " name " value " value

#define NEWCOMER                                                                                                       \
  "info string Skill: Random Easy Level Newcomer_750_999 \\(elo (7[5-9][0-9]|8[0-9][0-9]|9[0-9][0-9]), skill [0-9]+, " \
  "depth 3, weakness [0-9]+\\)"
// A preset wholly below full strength, so that every Elo it draws limits the
// search and prints its line.
#define STRONG                                                                                                      \
  "info string Skill: Random Easy Level Strong_Player_Club_1700_1999 \\(elo 1[7-9][0-9][0-9], skill [0-9]+, depth " \
  "[0-9]+, weakness [0-9]+\\)"

INSTANTIATE_TEST_SUITE_P(
    Uci, StrengthSessions,
    ::testing::Values(
        session_case{"SkillLevel",
                     {{SET("Skill Level", "10"), {"info string Skill: nivel 10 \\(depth 4, weakness 128\\)"}},
                      {SET("Skill Level", "10"), {}},
                      {SET("Skill Level", "150"), {}},  // clamped to 100: no limit
                      {SET("Skill Level", "-5"), {"info string Skill: nivel 0 \\(depth 1, weakness 150\\)"}},
                      {SET("skill level", "85"), {"info string Skill: nivel 85 \\(depth 30, weakness 6\\)"}},
                      {SET("Skill Level", "95"), {}}}},  // above full strength: no limit
        session_case{
            "EloAndEloType",
            // 2900 FIDE is above full strength: only the conversion is printed.
            {{SET("UCI_LimitStrength", "true"), {"info string Elo: 2900 FIDE = 2783 CCRL"}},
             {SET("UCI_Elo", "100"),  // clamped to 750
              {"info string Elo: 750 FIDE = 394 CCRL", "info string Skill: nivel 2 \\(depth 2, weakness 150\\)"}},
             {SET("Elo Type", "CCRL"), {"info string Skill: nivel 5 \\(depth 3, weakness [0-9]+\\)"}},
             {SET("Elo Type", "FIDE"),
              {"info string Elo: 750 FIDE = 394 CCRL", "info string Skill: nivel 2 \\(depth 2, weakness 150\\)"}},
             // An unknown type is CCRL.
             {SET("Elo Type", "ELO"), {"info string Skill: nivel 5 \\(depth 3, weakness [0-9]+\\)"}},
             {SET("UCI_Elo", "5000"), {}},  // 3200 CCRL: full strength
             {SET("Elo Type", "fide"), {"info string Elo: 3200 FIDE = 3117 CCRL"}},
             {SET("UCI_Elo", "2000"),
              {"info string Elo: 2000 FIDE = 1783 CCRL",
               "info string Skill: nivel 53 \\(depth [0-9]+, weakness [0-9]+\\)"}},
             {SET("UCI_LimitStrength", "false"), {}}}},
        session_case{"Presets",
                     {{SET("Strength Mode", "Random Easy Level"), {NEWCOMER}},
                      {SET("Random Easy Level", "Board_Legend_2882"), {}},  // above full strength: no limit
                      {SET("Random Easy Level", "Strong_Player_Club_1700_1999"), {STRONG}},
                      // An unknown preset is the first of the Elo presets, drawn anew. It
                      // follows another preset's line: a redraw may repeat the last Elo,
                      // and an unchanged line is not printed again.
                      {SET("Random Easy Level", "Club_Player"), {NEWCOMER}},
                      // An unknown mode is "Skill Level"; at skill 100 no limit.
                      {SET("Strength Mode", "Easy"), {}},
                      {SET("Skill Level", "50"), {"info string Skill: nivel 50 \\(depth [0-9]+, weakness [0-9]+\\)"}},
                      {SET("Strength Mode", "Random Easy Level"), {NEWCOMER}},
                      {SET("Random Easy Level", "random_move"),
                       {"info string Skill: Random Easy Level Random_Move \\(depth 1, weakness 115\\)"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// At a preset every "ucinewgame" draws a new Elo within its range (printed
// when it differs from the last one).
TEST_F(UciStrength, NewGameDrawsANewEloAtAPreset) {
  start();
  messages_of(SET("Strength Mode", "Random Easy Level"));
  messages_of(SET("Random Easy Level", "Strong_Player_Club_1700_1999"));
  static const std::regex form(
      "info string Skill: Random Easy Level Strong_Player_Club_1700_1999 \\(elo ([0-9]+), skill [0-9]+, depth "
      "[0-9]+, weakness [0-9]+\\)");
  std::set<int> elos;
  for (int game = 0; game < 8; ++game)
    for (const auto& m : messages_of("ucinewgame")) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(m, match, form)) << m;
      elos.insert(std::stoi(match[1]));
    }
  EXPECT_GE(elos.size(), 2u);
  for (int e : elos) {
    EXPECT_GE(e, 1700);
    EXPECT_LE(e, 1999);
  }
  // In the skill mode "ucinewgame" prints nothing.
  messages_of(SET("Strength Mode", "Skill Level"));
  EXPECT_TRUE(messages_of("ucinewgame").empty());
}

// The deepest iteration a search reached, from its thinking lines.
int deepest(const std::vector<std::string>& seen) {
  int d = 0;
  for (const auto& s : seen) {
    const auto w = split_words(s);
    if (w.size() > 2 && w[0] == "info" && w[1] == "depth" && s.find(" pv ") != std::string::npos)
      d = std::max(d, std::stoi(w[2]));
  }
  return d;
}

TEST_F(UciStrength, SkillLevelCapsTheDepthAndPlaysWithoutPonder) {
  engine_process& e = start();
  messages_of(SET("Skill Level", "10"));
  for (int i = 0; i < 3; ++i) {
    e.send("position startpos moves e2e4");
    std::vector<std::string> seen;
    const std::string answer = uci_go(e, "go depth 12", &seen);
    EXPECT_EQ(deepest(seen), 4);
    const auto w = split_words(answer);
    ASSERT_EQ(w.size(), 2u) << answer;  // no ponder move after a weakened choice
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(play("e2e4"));
    EXPECT_TRUE(play(w[1].c_str())) << answer;
  }
}

TEST_F(UciStrength, RandomMovePlaysRandomLegalMoves) {
  engine_process& e = start();
  messages_of(SET("Strength Mode", "Random Easy Level"));
  messages_of(SET("Random Easy Level", "Random_Move"));
  std::set<std::string> played;
  for (int i = 0; i < 12; ++i) {
    e.send("position startpos");
    std::vector<std::string> seen;
    const std::string answer = uci_go(e, "go depth 10", &seen);
    EXPECT_EQ(deepest(seen), 1);
    const auto w = split_words(answer);
    ASSERT_EQ(w.size(), 2u) << answer;
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(play(w[1].c_str())) << answer;
    for (const auto& s : seen) EXPECT_EQ(s.find("Skill: plays"), std::string::npos) << s;
    played.insert(w[1]);
  }
  // Twelve draws among 20 moves.
  EXPECT_GE(played.size(), 3u);
}

TEST_F(UciStrength, MultiPvPlaysAtFullStrength) {
  engine_process& e = start();
  messages_of(SET("Skill Level", "0"));
  e.send("setoption name MultiPV value 2");
  e.send("position startpos");
  std::vector<std::string> seen;
  const std::string answer = uci_go(e, "go depth 5", &seen);
  EXPECT_EQ(deepest(seen), 5);
  int line_two = 0;
  for (const auto& s : seen) line_two += s.find(" multipv 2 ") != std::string::npos;
  EXPECT_EQ(line_two, 5);
  EXPECT_EQ(split_words(answer).size(), 4u) << answer;  // with its ponder move
  for (const auto& s : seen) EXPECT_EQ(s.find("Skill: plays"), std::string::npos) << s;
}

}  // namespace
