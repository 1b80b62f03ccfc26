#include "platform/thread.h"

#include <process.h>
#include <windows.h>

namespace {

// Manual reset, not signalled at first, no name.
HANDLE input_event() {
  static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// When the body returns (the end of input) the thread stays parked: the
// loop is about to end the process, and a thread ending at that same moment
// makes wine now and then report the process as killed.
unsigned __stdcall run_body(void* body) {
  reinterpret_cast<void (*)()>(body)();
  for (;;) Sleep(INFINITE);
}

}  // namespace

void start_reader_thread(void (*body)()) {
  input_event();
  const uintptr_t thread = _beginthreadex(nullptr, 0, run_body, reinterpret_cast<void*>(body), 0, nullptr);
  if (thread) CloseHandle((HANDLE)thread);
}

void input_event_set() { SetEvent(input_event()); }
void input_event_reset() { ResetEvent(input_event()); }
void input_event_wait() { WaitForSingleObject(input_event(), 100); }
