#include "front/reader.h"

std::atomic<int> stop_request{0};
std::atomic<int> ponderhit_request{0};
