// The hand-crafted evaluation's full path, score for the side to move.
#pragma once

int evaluate_hce();
