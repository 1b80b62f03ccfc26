/*
 * Answers 0 on Windows without asking the processor.
 */
#include "platform/cpu.h"

int cpu_has_dot_product() { return 0; }
