// The real xboard program, run under a virtual X server, plays a short
// engine-versus-engine match with Velmora on both sides, exactly as a user's
// interface would start and drive it. Skipped when xboard or Xvfb is not
// installed (Debian packages xboard and xvfb).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The program's path on PATH, then in the extra folders (Debian puts xboard
// in /usr/games, which not every PATH holds); empty when it is nowhere.
std::string find_program(const std::string& name, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream in(path);
    std::string dir;
    while (std::getline(in, dir, ':'))
      if (!dir.empty()) dirs.push_back(dir);
  }
  dirs.insert(dirs.end(), extra.begin(), extra.end());
  for (const auto& dir : dirs)
    if (executable(dir + "/" + name)) return dir + "/" + name;
  return "";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// Runs argv in its own process group with the environment additions; the
// whole group is killed when it has not ended within the safety limit.
// Returns the exit status, -1 for a signal, -2 after the safety kill.
int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                const std::string& cwd, const std::string& output_file, int safety_seconds) {
  const pid_t pid = fork();
  if (pid < 0) return -3;
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
    if (!freopen(output_file.c_str(), "w", stdout) || !freopen(output_file.c_str(), "a", stderr)) _exit(126);
    if (!freopen("/dev/null", "r", stdin)) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(safety_seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // anything of the group left behind (the X server)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TEST(XboardGui, XboardPlaysAMatchGameBetweenTwoVelmoras) {
  const std::string xboard = find_program("xboard", {"/usr/games", "/usr/local/games"});
  const std::string xvfb_run = find_program("xvfb-run");
  const std::string xvfb = find_program("Xvfb");
  if (xboard.empty() || (xvfb_run.empty() && xvfb.empty()))
    GTEST_SKIP() << "xboard or Xvfb not found: install the Debian packages xboard and xvfb to run this test";

  const std::string dir = make_temp_dir();
  const std::string engine = velmora_program() + " hash 16";
  const std::string debug_file = dir + "/xboard.debug";
  const std::string game_file = dir + "/game.pgn";
  std::vector<std::string> xboard_args = {xboard,
                                          "-fcp",
                                          engine,
                                          "-fd",
                                          dir,
                                          "-scp",
                                          engine,
                                          "-sd",
                                          dir,
                                          "-matchGames",
                                          "1",
                                          "-xclock",
                                          "-tc",
                                          "0:10",
                                          "-inc",
                                          "0.1",
                                          "-adjudicateDrawMoves",
                                          "80",
                                          "-debug",
                                          "-nameOfDebugFile",
                                          debug_file,
                                          "-saveGameFile",
                                          game_file,
                                          "-xexit",
                                          "-saveSettingsOnExit",
                                          "false",
                                          "-xpopup"};
  // xboard reads and writes its settings under HOME: a fresh one keeps the
  // user's settings out.
  const std::vector<std::string> environment = {"HOME=" + dir};
  std::vector<std::string> argv;
  if (!xvfb.empty()) {
    // A server of our own on a free display; it needs no authority file
    // (xvfb-run would need xauth), and ends with the script.
    int display = 99 + getpid() % 400;
    while (access(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), F_OK) == 0) ++display;
    const std::string n = std::to_string(display);
    const std::string script = "'" + xvfb + "' :" + n + " -screen 0 1024x768x24 -nolisten tcp & server=$!; " +
                               "i=0; while [ ! -e /tmp/.X11-unix/X" + n + " ] && [ $i -lt 100 ]; do sleep 0.1; " +
                               "i=$((i+1)); done; DISPLAY=:" + n + " \"$@\"; status=$?; kill $server; exit $status";
    argv = {"/bin/sh", "-c", script, "sh"};
  } else {
    argv = {xvfb_run, "-a", "-s", "-screen 0 1024x768x24"};
  }
  argv.insert(argv.end(), xboard_args.begin(), xboard_args.end());
  const int status = run_program(argv, environment, dir, dir + "/xboard.out", 900);
  const std::string output = read_file(dir + "/xboard.out");
  const std::string debug = read_file(debug_file);
  const std::string game = read_file(game_file);
  ASSERT_NE(status, -2) << "xboard did not finish the game within 900 s\n" << output;
  EXPECT_EQ(status, 0) << output;
  ASSERT_FALSE(debug.empty()) << "no debug log\n" << output;

  // Both engines moved, and the game ended with a result.
  EXPECT_NE(debug.find("<first : move "), std::string::npos);
  EXPECT_NE(debug.find("<second: move "), std::string::npos);
  ASSERT_FALSE(game.empty()) << output;
  const size_t tag = game.find("[Result \"");
  ASSERT_NE(tag, std::string::npos) << game;
  const std::string result = game.substr(tag + 9, game.find('"', tag + 9) - tag - 9);
  EXPECT_TRUE(result == "1-0" || result == "0-1" || result == "1/2-1/2") << result;
  EXPECT_NE(debug.find(">first : result "), std::string::npos);

  // No move was refused on either side, and nobody lost on time.
  EXPECT_EQ(lower(debug).find("illegal move"), std::string::npos);
  EXPECT_EQ(lower(game).find("on time"), std::string::npos) << game;
  EXPECT_EQ(lower(game).find("forfeit"), std::string::npos) << game;
  EXPECT_EQ(debug.find("Error ("), std::string::npos);
}

}  // namespace
