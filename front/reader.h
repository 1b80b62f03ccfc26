// Requests that the UCI reader thread raises for the running search.
#pragma once
#include <atomic>

extern std::atomic<int> stop_request;
extern std::atomic<int> ponderhit_request;
