#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef VELMORA_BINARY_DIR
#define VELMORA_BINARY_DIR "."
#endif

// VELMORA_PROGRAM in the environment names another program to drive, so
// that the same tests run a Windows or Android build (through the launcher
// script its build writes, velmora-wine or velmora-qemu).
std::string velmora_program() {
  const char* other = std::getenv("VELMORA_PROGRAM");
  if (other != nullptr && *other) return other;
  return std::string(VELMORA_BINARY_DIR) + "/velmora";
}

bool windows_program() {
  // The program itself, or the launcher script that starts it through wine.
  std::ifstream in(velmora_program(), std::ios::binary);
  std::string head(4096, '\0');
  in.read(&head[0], (std::streamsize)head.size());
  head.resize((size_t)in.gcount());
  return head.rfind("MZ", 0) == 0 || head.find(".exe\"") != std::string::npos;
}

namespace {

// Every directory handed out is removed when the test program ends. Tests
// that play games on several threads ask for directories at the same time,
// so the list is kept under a lock.
struct temp_dir_list {
  std::mutex lock;
  std::vector<std::string> paths;
  ~temp_dir_list() {
    std::error_code ignored;
    for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
  }
};
temp_dir_list temp_dirs;

// In the child between fork and exec: says on its standard error (the
// file the test shows) why the program did not start, with the error
// number, using only calls that are safe there, and ends the child.
[[noreturn]] void child_failure(const char* what, int status) {
  char number[16];
  int n = 0;
  for (unsigned e = (unsigned)errno; n == 0 || e != 0; e /= 10) number[n++] = (char)('0' + e % 10);
  const ssize_t ignored = ::write(2, what, std::strlen(what)) + ::write(2, ", errno ", 8);
  (void)ignored;
  while (n > 0) {
    const ssize_t one = ::write(2, &number[--n], 1);
    (void)one;
  }
  const ssize_t end = ::write(2, "\n", 1);
  (void)end;
  _exit(status);
}

}  // namespace

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream raw;
  raw << in.rdbuf();
  return raw.str();
}

bool write_file_bytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), (std::streamsize)size);
  return out.good();
}

std::string text_file(const std::string& path) {
  std::string text = file_bytes(path);
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

std::vector<std::string> text_file_lines(const std::string& path) {
  std::istringstream in(text_file(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int run_quietly(const std::string& program, const std::string& arguments) {
  const int status = std::system((program + " " + arguments + " > /dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string make_temp_dir() {
  char path[] = "/tmp/velmora_test_XXXXXX";
  if (!mkdtemp(path)) return "/tmp";
  std::lock_guard<std::mutex> guard(temp_dirs.lock);
  temp_dirs.paths.push_back(path);
  return path;
}

std::string short_path_to(const std::string& dir) {
  const std::string link = make_temp_dir() + "/d";
  std::error_code failed;
  std::filesystem::create_directory_symlink(std::filesystem::absolute(dir), link, failed);
  return failed ? dir : link + "/";
}

engine_process::engine_process(const std::vector<std::string>& args, const std::string& cwd,
                               const std::string& program) {
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2];
  // Close-on-exec, so that a program started from another thread at the
  // same time does not inherit this one's pipe ends (and keep them open).
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
  const std::string path = program.empty() ? velmora_program() : program;
  char err_path[] = "/tmp/velmora_stderr_XXXXXX";
  const int err_fd = mkostemp(err_path, O_CLOEXEC);
  if (err_fd >= 0) stderr_path_ = err_path;
  // A machine short of processes (many emulated engines at once) refuses
  // a fork for a moment: try again for a while before giving up.
  for (int tries = 0; (pid_ = fork()) < 0 && (errno == EAGAIN || errno == ENOMEM) && tries < 100; ++tries)
    usleep(20000);
  if (pid_ < 0) ADD_FAILURE() << "could not start " << path << ": " << std::strerror(errno);
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    if (err_fd >= 0) {
      dup2(err_fd, 2);
      close(err_fd);
    }
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) child_failure("cannot enter the working directory", 126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    child_failure("cannot run the program", 127);
  }
  if (err_fd >= 0) close(err_fd);
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
}

engine_process::~engine_process() {
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
  if (pid_ > 0 && status_ == -3) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  check_stderr();
  if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
}

bool has_sanitizer_report(const std::string& text) {
  return text.find("WARNING: ThreadSanitizer") != std::string::npos ||
         text.find("ERROR: AddressSanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos;
}

std::string engine_process::stderr_text() const {
  if (stderr_path_.empty()) return "";
  std::ifstream in(stderr_path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs once the program has ended (or been ended): shows its standard
// error and fails the test on a sanitizer report.
void engine_process::check_stderr() {
  if (stderr_checked_ || stderr_path_.empty()) return;
  stderr_checked_ = true;
  const std::string text = stderr_text();
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (has_sanitizer_report(text)) ADD_FAILURE() << "the engine (pid " << pid_ << ") reported a sanitizer error";
}

void engine_process::write(const std::string& text) {
  if (to_child_ < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(to_child_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += (size_t)n;
  }
}

void engine_process::close_input() {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
}

bool engine_process::read_line(std::string& line, int safety_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(safety_seconds);
  for (;;) {
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      buffer_.erase(0, nl + 1);
      return true;
    }
    if (eof_) {
      if (buffer_.empty()) return false;
      line = buffer_;
      buffer_.clear();
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p = {from_child_, POLLIN, 0};
    const int r = poll(&p, 1, (int)left.count());
    if (r <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
    if (n <= 0) eof_ = true;
    else buffer_.append(chunk, (size_t)n);
  }
}

bool engine_process::read_until(const std::string& prefix, std::string* found, std::vector<std::string>* seen,
                                int safety_seconds) {
  std::string line;
  while (read_line(line, safety_seconds)) {
    if (seen) seen->push_back(line);
    if (line.rfind(prefix, 0) == 0) {
      if (found) *found = line;
      return true;
    }
  }
  return false;
}

std::vector<std::string> engine_process::read_all(int safety_seconds) {
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, safety_seconds)) lines.push_back(line);
  return lines;
}

int engine_process::wait_exit(int safety_seconds) {
  if (status_ != -3) return status_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(safety_seconds);
  for (;;) {
    int status;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      check_stderr();
      return status_;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      status_ = -2;
      return status_;
    }
    usleep(2000);
  }
}

bool engine_process::running() {
  if (status_ != -3) return false;
  int status;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

bool uci_start(engine_process& engine, std::vector<std::string>* seen) {
  engine.send("uci");
  if (engine.read_until("uciok", nullptr, seen)) return true;
  // Say how the program ended (its standard error follows when the process
  // object goes away), so that a start-up failure can be told from a hang.
  if (engine.output_ended())
    ADD_FAILURE() << "the engine's output ended before \"uciok\", exit status " << engine.wait_exit(2);
  return false;
}

bool uci_sync(engine_process& engine, std::vector<std::string>* seen) {
  engine.send("isready");
  return engine.read_until("readyok", nullptr, seen);
}

std::string uci_go(engine_process& engine, const std::string& go_line, std::vector<std::string>* seen,
                   int safety_seconds) {
  engine.send(go_line);
  std::string found;
  if (!engine.read_until("bestmove", &found, seen, safety_seconds)) return "";
  if (seen && !seen->empty()) seen->pop_back();
  return found;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}
