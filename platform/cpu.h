// Processor features the engine asks the system about at run time.
#pragma once

// 1 when the processor has the aarch64 dot-product extension (AT_HWCAP bit
// 20 from getauxval); 0 on every other processor.
int cpu_has_dot_product();
