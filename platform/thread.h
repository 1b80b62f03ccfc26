// The UCI reader's thread and the event it raises after each queued line.
#pragma once

// Runs body on a thread of its own, detached: it runs until the process ends.
void start_reader_thread(void (*body)());

// A manual-reset event: set by the reader after each queued line and at the
// end of input, reset by the taker before it waits. The wait returns when
// the event is set or after 100 ms; in the Android x86-64 build there is no
// event and the wait is a 100 microsecond sleep.
void input_event_set();
void input_event_reset();
void input_event_wait();
