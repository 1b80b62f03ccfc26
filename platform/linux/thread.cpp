/*
 * Runs the body on a detached thread and builds an event from a flag, mutex and condition
 * variable.
 */
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex event_lock;
std::condition_variable event_signal;
bool event_set = false;

}  // namespace

void start_reader_thread(void (*body)()) { std::thread(body).detach(); }

void input_event_set() {
  std::lock_guard<std::mutex> guard(event_lock);
  event_set = true;
  event_signal.notify_all();
}

void input_event_reset() {
  std::lock_guard<std::mutex> guard(event_lock);
  event_set = false;
}

void input_event_wait() {
  std::unique_lock<std::mutex> guard(event_lock);
  // The flag stays set until a reset, so an earlier set ends the wait at once; otherwise 100 ms
  // bounds it.
  event_signal.wait_for(guard, std::chrono::milliseconds(100), [] { return event_set; });
}
