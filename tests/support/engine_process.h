// Drives the real velmora program over pipes, as an interface does.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class engine_process {
 public:
  // Starts the program with the given arguments in the working directory
  // (an empty string keeps the test's own).
  explicit engine_process(const std::vector<std::string>& args = {}, const std::string& cwd = "",
                          const std::string& program = "");
  ~engine_process();
  engine_process(const engine_process&) = delete;
  engine_process& operator=(const engine_process&) = delete;

  // Writes text as it is (add "\n" yourself); send() adds the line end.
  void write(const std::string& text);
  void send(const std::string& line) { write(line + "\n"); }
  // Closes the program's standard input (end of input).
  void close_input();

  // The next output line without its line end; false at end of output or
  // when nothing came within the safety limit (a hung engine fails the
  // test instead of hanging it).
  bool read_line(std::string& line, int safety_seconds = 120);
  // Reads lines until one starts with prefix; every line read is kept in
  // seen (when given). False when output ends first.
  bool read_until(const std::string& prefix, std::string* found = nullptr, std::vector<std::string>* seen = nullptr,
                  int safety_seconds = 120);
  // Everything up to the end of output.
  std::vector<std::string> read_all(int safety_seconds = 120);
  // Waits for the program to end; its exit status, or -1 when it was ended
  // by a signal (-2 when it did not end within the safety limit and was killed).
  int wait_exit(int safety_seconds = 120);
  bool running();
  // True once the program's standard output has ended.
  bool output_ended() const { return eof_; }
  int pid() const { return pid_; }
  // What the program wrote to its standard error so far. The program's
  // standard error goes to a file of its own; when the process object goes
  // away the text is copied to the test's standard error, and a sanitizer
  // report in it (ThreadSanitizer, AddressSanitizer, UndefinedBehavior-
  // Sanitizer) fails the running test.
  std::string stderr_text() const;

 private:
  int pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string buffer_;
  bool eof_ = false;
  int status_ = -3;
  std::string stderr_path_;
  bool stderr_checked_ = false;
  void check_stderr();
};

// 1 when text holds a sanitizer's report.
bool has_sanitizer_report(const std::string& text);

// Path of the velmora program of this build, or of the one named by
// VELMORA_PROGRAM in the environment.
std::string velmora_program();
// 1 when that program is a Windows build (run through wine): a FIFO means
// nothing to it, so tests of FIFOs leave it out.
bool windows_program();
// The text of a file the program wrote in text mode, with Windows line
// ends ("\r\n", as the Windows builds write them) read as "\n".
std::string text_file(const std::string& path);
// The bytes of a file as they stand (empty when it cannot be read).
std::string file_bytes(const std::string& path);
// Writes the bytes to a new file; false when the file could not be written.
bool write_file_bytes(const std::string& path, const void* data, size_t size);
// Its lines, without their line ends.
std::vector<std::string> text_file_lines(const std::string& path);
// The exit code of a program run with these arguments, its output
// discarded (-1 when it did not exit normally).
int run_quietly(const std::string& program, const std::string& arguments);
// A fresh empty directory under /tmp for one test, removed when the test
// program ends.
std::string make_temp_dir();
// A short path (about 30 characters, ending with "/") to the directory dir:
// a link to it in a fresh temporary directory, so that a test can hand the
// engine a directory whose path fits the engine's 63 characters wherever
// the checkout or the build lies. The link goes with the temporary
// directory; dir itself is never removed.
std::string short_path_to(const std::string& dir);

// Helpers for a UCI session. Each returns false when the awaited line did
// not come (output ended or the safety limit passed).
//
// Sends "uci" and reads up to "uciok"; the lines read are added to seen.
bool uci_start(engine_process& engine, std::vector<std::string>* seen = nullptr);
// Sends "isready" and reads up to "readyok".
bool uci_sync(engine_process& engine, std::vector<std::string>* seen = nullptr);
// Sends a "go" line and reads up to the "bestmove" line, which it returns
// ("" when none came); the lines before it are added to seen.
std::string uci_go(engine_process& engine, const std::string& go_line, std::vector<std::string>* seen = nullptr,
                   int safety_seconds = 120);
// The words of a line split at spaces.
std::vector<std::string> split_words(const std::string& line);
