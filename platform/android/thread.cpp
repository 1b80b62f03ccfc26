#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>

namespace {

void* run_body(void* body) {
  reinterpret_cast<void (*)()>(body)();
  return nullptr;
}

}  // namespace

void start_reader_thread(void (*body)()) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, run_body, reinterpret_cast<void*>(body)) == 0) pthread_detach(thread);
}

// No event: the taker looks at the ring again every 100 microseconds.
void input_event_set() {}
void input_event_reset() {}
void input_event_wait() { usleep(100); }
