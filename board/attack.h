// Attack test: does a colour attack a square, is a side in check.
#pragma once

int is_square_attacked(int square, int by_colour);
int in_check(int side);
