// The graphics picture in Unicode braille, for terminals that show no images.
#pragma once

#include "display/painter.hpp"
#include "display/screen.hpp"

namespace orma {

/// The 640 x 480 picture as 80 x 30 terminal cells. Each cell of 8 x 16 pixels is a braille
/// character of 2 x 4 dots, each dot standing for a block of 4 x 4 pixels and lit when any of
/// them is not black; it is drawn in the most frequent colour of its lit pixels (ties: the lower
/// palette index) on black. Cells of `text` that hold a character (code neither blank nor 0)
/// are that character in its own colours instead, so labels, prompts and typed answers stay
/// legible. `text` is the 80 x 30 cell grid of the picture.
TerminalGrid brailleCells(const Framebuffer& picture, const TextScreen& text);

/// Cell rows first..first+count-1 (from 0) of the picture in `rows` (at most `count`) rows of
/// braille, 80 columns as brailleCells. The pixel rows are shared out among the rows' dots
/// (4 a row), each dot lit when any pixel of its block is, so no one-pixel line is lost; the
/// pixels of cells that hold a character are left out. Each character stands on the row its
/// own row falls in: cell row r on row 1 + (r - first) * rows / count (rounded down).
TerminalGrid brailleRows(const Framebuffer& picture, const TextScreen& text, int first, int count,
                         int rows);

}  // namespace orma
