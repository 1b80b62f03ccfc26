#include <process.h>
#include <string.h>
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

// wine answers PeekNamedPipe on a pipe of the host system with "not
// supported", so the waiting-input test would never see a line there. In
// that case a thread reads standard input ahead into this buffer, and the
// test looks at the buffer instead. On Windows itself the pipe is peeked.
struct read_ahead_buffer {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE filled;
  char bytes[65536];
  long count;
  bool at_end;
};
read_ahead_buffer ahead;
INIT_ONCE mode_chosen = INIT_ONCE_STATIC_INIT;
bool reading_ahead = false;

unsigned __stdcall read_ahead(void*) {
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    const bool ok = ReadFile(input_handle(), chunk, sizeof chunk, &got, nullptr) && got > 0;
    EnterCriticalSection(&ahead.lock);
    if (!ok) {
      ahead.at_end = true;
    } else {
      // The taker empties the buffer line by line; wait for room.
      while (ahead.count + (long)got > (long)sizeof ahead.bytes)
        SleepConditionVariableCS(&ahead.filled, &ahead.lock, INFINITE);
      memcpy(ahead.bytes + ahead.count, chunk, got);
      ahead.count += (long)got;
    }
    WakeAllConditionVariable(&ahead.filled);
    LeaveCriticalSection(&ahead.lock);
    // At the end of input the thread stays parked (see thread.cpp).
    if (!ok)
      for (;;) Sleep(INFINITE);
  }
}

BOOL CALLBACK choose_mode(PINIT_ONCE, void*, void**) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(input_handle(), nullptr, 0, nullptr, &waiting, nullptr) && GetLastError() == ERROR_NOT_SUPPORTED &&
      GetFileType(input_handle()) == FILE_TYPE_PIPE) {
    InitializeCriticalSection(&ahead.lock);
    InitializeConditionVariable(&ahead.filled);
    reading_ahead = true;
    const uintptr_t thread = _beginthreadex(nullptr, 0, read_ahead, nullptr, 0, nullptr);
    if (thread) CloseHandle((HANDLE)thread);
    else reading_ahead = false;
  }
  return TRUE;
}

void choose_mode_once() { InitOnceExecuteOnce(&mode_chosen, choose_mode, nullptr, nullptr); }

}  // namespace

// The bytes waiting in the pipe, nothing read. A failing call (standard
// input is an interactive console, or a file) counts as no input.
int raw_input_ready() {
  choose_mode_once();
  if (reading_ahead) {
    EnterCriticalSection(&ahead.lock);
    const int ready = ahead.count > 0 || ahead.at_end ? 1 : 0;
    LeaveCriticalSection(&ahead.lock);
    return ready;
  }
  DWORD waiting = 0;
  if (!PeekNamedPipe(input_handle(), nullptr, 0, nullptr, &waiting, nullptr)) return 0;
  return waiting != 0 ? 1 : 0;
}

long raw_input_read(char* out, long size) {
  choose_mode_once();
  if (reading_ahead) {
    EnterCriticalSection(&ahead.lock);
    while (ahead.count == 0 && !ahead.at_end) SleepConditionVariableCS(&ahead.filled, &ahead.lock, INFINITE);
    const long take = ahead.count < size ? ahead.count : size;
    memcpy(out, ahead.bytes, (size_t)take);
    memmove(ahead.bytes, ahead.bytes + take, (size_t)(ahead.count - take));
    ahead.count -= take;
    WakeAllConditionVariable(&ahead.filled);
    LeaveCriticalSection(&ahead.lock);
    return take;
  }
  DWORD got = 0;
  if (!ReadFile(input_handle(), out, (DWORD)size, &got, nullptr)) return 0;
  return (long)got;
}
