// Attack test: does a colour attack a square, is a side in check.
#pragma once

int is_square_attacked(int square, int by_colour);
int in_check(int side);
// 1 when a rook, bishop or queen of by_colour attacks square along the one
// line from square through `through` (a square on a rank, file or diagonal
// of square, not square itself).
int slider_attacks_through(int square, int by_colour, int through);
