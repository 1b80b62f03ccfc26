#include "front/uci_poll.h"

#include "front/reader.h"
#include "search/driver.h"
#include "search/polling.h"

// The requests the reader thread raised: "stop" ends the search in every
// mode (and, while pondering, drops a ponderhit with it); a normal search
// tests its clock; a ponder search turns into a normal one on "ponderhit".
// A build without the reader thread first reads a waiting line itself.
void poll_uci_input() {
  take_search_input();
  if (stop_request) {
    stop_search = 1;
    stop_request = 0;
    if (search_mode == search_pondering) ponderhit_request = 0;
    return;
  }
  if (search_mode == search_normal) search_clock_test();
  else if (search_mode == search_pondering && ponderhit_request) {
    ponderhit_request = 0;
    ponderhit_setup();
  }
}
