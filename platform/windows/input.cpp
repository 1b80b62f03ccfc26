#include <windows.h>

#include "platform/raw_input.h"

namespace {

HANDLE stdin_handle = nullptr;
bool stdin_handle_known = false;

HANDLE input_handle() {
  if (!stdin_handle_known) {
    stdin_handle = GetStdHandle(STD_INPUT_HANDLE);
    stdin_handle_known = true;
  }
  return stdin_handle;
}

}  // namespace

// The bytes waiting in the pipe, nothing read. A failing call (standard
// input is an interactive console, or a file) counts as no input.
int raw_input_ready() {
  DWORD waiting = 0;
  if (!PeekNamedPipe(input_handle(), nullptr, 0, nullptr, &waiting, nullptr)) return 0;
  return waiting != 0 ? 1 : 0;
}

long raw_input_read(char* out, long size) {
  DWORD got = 0;
  if (!ReadFile(input_handle(), out, (DWORD)size, &got, nullptr)) return 0;
  return (long)got;
}
