// Material statistics of the hand-crafted evaluation.
#pragma once

void load_material_stats();
