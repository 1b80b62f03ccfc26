// The UCI dialect's part of a running search's poll: the requests the
// reader thread raised, and the clock.
#pragma once

void poll_uci_input();
