// The output routine, its log copy and the three message forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/output.h"
#include "runtime/settings.h"

namespace {

// Returns the whole file, wherever its position was. Reading until fread returns 0 leaves the
// position at the end, so later writes append instead of overwriting.
std::string read_all(FILE* f) {
  fflush(f);
  std::string text;
  rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// Sends standard output to a temporary file and gives each test a fresh
// temporary log; restores both afterwards.
class OutputRoutine : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mode = protocol_mode;
    saved_log = log_file;
    saved_enabled = log_enabled;
    // Text still buffered from earlier belongs to the real output; without this flush it would
    // land in the temporary file and spoil the comparison.
    fflush(stdout);
    screen = tmpfile();
    ASSERT_NE(screen, nullptr);
    // This copy keeps the real output reachable once dup2 has replaced the descriptor.
    saved_stdout_fd = dup(STDOUT_FILENO);
    ASSERT_GE(saved_stdout_fd, 0);
    ASSERT_GE(dup2(fileno(screen), STDOUT_FILENO), 0);
    log = tmpfile();
    ASSERT_NE(log, nullptr);
    log_file = log;
    log_enabled = 1;
    protocol_mode = 0;
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the steps must cope with files that
    // were not opened. Standard output goes back before the screen file is closed.
    restore_stdout();
    if (screen != nullptr) fclose(screen);
    if (log != nullptr) fclose(log);
    protocol_mode = saved_mode;
    log_file = saved_log;
    log_enabled = saved_enabled;
  }
  void restore_stdout() {
    // -1 means there is nothing to restore: SetUp did not get that far, or it has been done
    // already.
    if (saved_stdout_fd < 0) return;
    // Must come before dup2, or text the test left in the buffer would go to the real output.
    fflush(stdout);
    dup2(saved_stdout_fd, STDOUT_FILENO);
    close(saved_stdout_fd);
    saved_stdout_fd = -1;
  }
  // After dup2 standard output and screen share one file offset, so reading to the end also keeps
  // later prints in place.
  std::string screen_text() {
    fflush(stdout);
    return read_all(screen);
  }
  std::string log_text() { return read_all(log); }

  FILE* screen = nullptr;
  FILE* log = nullptr;
  int saved_stdout_fd = -1;
  int saved_mode = 0;
  FILE* saved_log = nullptr;
  uint8_t saved_enabled = 0;
};

TEST_F(OutputRoutine, OutputIsPrintedAndLoggedAfterItsMark) {
  print_and_log(output_protocol, "id name %s %d\n", "Velmora", 3);
  EXPECT_EQ(screen_text(), "id name Velmora 3\n");
  EXPECT_EQ(log_text(), "--> id name Velmora 3\n");
}

TEST_F(OutputRoutine, InputEchoIsLoggedButNotPrinted) {
  print_and_log(output_input_echo, "%s", "position startpos\n");
  log_input_line("go depth 5\n");
  EXPECT_EQ(screen_text(), "");
  EXPECT_EQ(log_text(), "<-- position startpos\n<-- go depth 5\n");
}

// The routine adds no line end of its own, so the next entry's mark follows on the same line.
TEST_F(OutputRoutine, EntriesWithoutLineEndRunTogether) {
  print_and_log(output_protocol, "# Can't unload bitbases");
  log_input_line("quit\n");
  EXPECT_EQ(screen_text(), "# Can't unload bitbases");
  EXPECT_EQ(log_text(), "--> # Can't unload bitbases<-- quit\n");
}

TEST_F(OutputRoutine, LoggedInputLineIsNotAFormat) {
  // Used as a format, %s and %n would take arguments that were not passed; the line must reach the
  // log character by character.
  log_input_line("setoption name Book File value 100%s%n%d.bin\n");
  log_input_line("no line end %");
  EXPECT_EQ(log_text(), "<-- setoption name Book File value 100%s%n%d.bin\n<-- no line end %");
}

TEST_F(OutputRoutine, NothingIsLoggedWhenLoggingIsOff) {
  struct Case {
    const char* what;
    bool file_open;
    uint8_t enabled;
  };
  const Case cases[] = {
      {"flag off", true, 0},
      {"no file", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Either condition alone must stop the log: an open file with the flag at 0, or the flag at 1
    // with a null file.
    log_file = c.file_open ? log : nullptr;
    log_enabled = c.enabled;
    log_input_line("isready\n");
    print_and_log(output_input_echo, "%s", "stop\n");
    print_and_log(output_protocol, "readyok\n");
    print_message("Bitbases loaded!\n");
  }
  EXPECT_EQ(log_text(), "");
  EXPECT_EQ(screen_text(), "readyok\nBitbases loaded!\nreadyok\nBitbases loaded!\n");
}

TEST_F(OutputRoutine, MessageTakesTheFormOfTheDialect) {
  struct Case {
    int mode;
    const char* printed;
  };
  const Case cases[] = {
      {2, "info string Opening book loaded!\n"},
      {1, "# Opening book loaded!\n"},
      {0, "Opening book loaded!\n"},
  };
  std::string expected_screen, expected_log;
  for (const Case& c : cases) {
    protocol_mode = c.mode;
    print_message("Opening book loaded!\n");
    expected_screen += c.printed;
    expected_log += std::string("--> ") + c.printed;
  }
  EXPECT_EQ(screen_text(), expected_screen);
  EXPECT_EQ(log_text(), expected_log);
}

TEST_F(OutputRoutine, MessageArgumentsAreFormattedOnceOnly) {
  protocol_mode = 2;
  print_message("MAX MEN DETECTED = %d\n", 5);
  // The argument itself holds % sequences: formatting the finished text a second time would read
  // them as conversions.
  print_message("Path %s\n", "100%s%d%n");
  EXPECT_EQ(screen_text(), "info string MAX MEN DETECTED = 5\ninfo string Path 100%s%d%n\n");
  EXPECT_EQ(log_text(), "--> info string MAX MEN DETECTED = 5\n--> info string Path 100%s%d%n\n");
}

TEST_F(OutputRoutine, OverlongMessageIsCutNotOverrun) {
  protocol_mode = 1;
  const std::string long_text(5000, 'x');
  print_message("%s\n", long_text.c_str());
  const std::string printed = screen_text();
  ASSERT_GE(printed.size(), 100u);
  EXPECT_LT(printed.size(), long_text.size());
  EXPECT_EQ(printed.substr(0, 2), "# ");
  // npos means that every character after "# " is an x, so the closing line end was cut off
  // together with the tail of the 5000.
  EXPECT_EQ(printed.find_first_not_of('x', 2), std::string::npos);
  EXPECT_EQ(log_text(), "--> " + printed);
}

}  // namespace
