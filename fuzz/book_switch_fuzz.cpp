// The book's on/off switches in the UCI and xboard dialects, over book
// paths that name a book, a path with blanks, a missing file, an empty
// file, a FIFO and a directory. The input is a script: bit 0 of the first
// byte chooses the dialect, every further byte a command (low four bits)
// and the path a path command names (the bits above). The commands are the
// book options, the commands that apply UCI settings, searches that may
// play a book move, and the analyses around which the book is closed.
//
// After every command the book is open exactly when the own-book setting is
// on and its path names a regular file (in UCI once the settings have been
// applied). A FIFO whose opening waited for a writer would time the target
// out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "book/book.h"
#include "front/command_input.h"
#include "front/reader.h"
#include "front/uci.h"
#include "front/uci_settings.h"
#include "front/xboard.h"
#include "fuzz/command_lines.h"
#include "runtime/settings.h"

namespace {

std::string root;
std::string paths[6];
constexpr int path_count = sizeof paths / sizeof paths[0];

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "book switch fuzz: %s (own book %d, path %s)\n", what, own_book_enabled, book_path);
  std::abort();
}

bool regular_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void check_book_state(int protocol) {
  if (book_stream) {
    struct stat st;
    if (fstat(fileno(book_stream), &st) != 0 || !S_ISREG(st.st_mode)) fail("the open book is no regular file");
  }
  // UCI applies its book settings at "isready", "position" and "go".
  if (protocol == protocol_uci && book_settings_changed) return;
  const bool wanted = own_book_enabled && regular_file(book_path);
  if ((book_stream != nullptr) != wanted) fail(book_stream ? "the book is open while off" : "the book is not open");
}

void after_uci(char* line) {
  uci_command(line);
  check_book_state(protocol_uci);
}

void after_xboard(char* line) {
  xboard_command(line);
  check_book_state(protocol_xboard);
}

void write_book(const std::string& path) {
  // The start position: e2e4 and d2d4.
  static const unsigned char records[] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c, 0x03, 0x1c, 0x00,
                                          0x0a, 0x00, 0x00, 0x00, 0x00, 0x46, 0x3b, 0x96, 0x18, 0x16, 0x91,
                                          0xfc, 0x9c, 0x02, 0xdb, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(records, 1, sizeof records, f) != sizeof records || std::fclose(f) != 0)
    fail("cannot write the book");
}

std::string uci_line(int command, const std::string& path) {
  switch (command) {
    case 0: return "setoption name OwnBook value true";
    case 1: return "setoption name OwnBook value false";
    case 2: return "setoption name Book File value " + path;
    case 3: return "isready";
    case 4: return "position startpos";
    case 5: return "go depth 1";
    case 6: return "go infinite";
    case 7: return "ucinewgame";
    default: return "stop";
  }
}

std::string xboard_line(int command, const std::string& path) {
  switch (command) {
    case 0: return "option OwnBook=1";
    case 1: return "option OwnBook=0";
    case 2: return "option Book_File=" + path;
    case 3: return "new";
    case 4: return "analyze\nexit";
    case 5: return "hint";
    default: return "force";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir_template[] = "/tmp/velmora-book-fuzz-XXXXXX";
  if (!mkdtemp(dir_template)) fail("no temporary directory");
  root = dir_template;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  paths[0] = root + "/book.bin";
  paths[1] = root + "/book with blanks.bin";
  paths[2] = root + "/missing.bin";
  paths[3] = root + "/empty.bin";
  paths[4] = root + "/fifo.bin";
  paths[5] = root + "/directory.bin";
  write_book(paths[0]);
  write_book(paths[1]);
  if (FILE* f = std::fopen(paths[3].c_str(), "wb")) std::fclose(f);
  if (mkfifo(paths[4].c_str(), 0600) != 0 || mkdir(paths[5].c_str(), 0700) != 0) fail("no special files");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int protocol = data[0] & 1 ? protocol_xboard : protocol_uci;
  std::string script;
  for (size_t i = 1; i < size && i < 64; ++i) {
    const std::string& path = paths[(data[i] >> 4) % path_count];
    script += (protocol == protocol_uci ? uci_line : xboard_line)(data[i] & 15, path) + "\n";
  }
  // Every input starts with the book off and closed, at the first path.
  close_book();
  own_book_enabled = 0;
  book_settings_changed = 0;
  set_path_setting(book_path, paths[0].c_str());
  const bool uci = protocol == protocol_uci;
  fuzz_command_lines((const uint8_t*)script.data(), script.size(), protocol, uci ? input_line_size : command_line_size,
                     uci ? after_uci : after_xboard);
  close_book();
  return 0;
}
