#include "display/display_facility.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "display/font.hpp"

namespace orma {

namespace {

constexpr std::uint8_t startTextColour = paletteIndex(Colour::lightGrey);
constexpr std::uint8_t startBackground = paletteIndex(Colour::black);
// Console text on the graphics screen, whose cells have no colours of their own.
constexpr Cell graphicsConsoleBlank{' ', paletteIndex(Colour::white), paletteIndex(Colour::black)};

constexpr std::uint8_t code0AsBlank(char byte) {
  const auto code = static_cast<std::uint8_t>(byte);
  return code == 0 ? std::uint8_t{' '} : code;
}

// Coordinates further out than this are held there, so that the line arithmetic below stays
// within 64 bits (2 * 2^30 * 2^30).
constexpr double coordinateLimit = 1 << 29;

long long roundCoordinate(double v) {
  if (!(v >= -coordinateLimit)) return -static_cast<long long>(coordinateLimit);  // NaN too
  if (v > coordinateLimit) return static_cast<long long>(coordinateLimit);
  return std::llround(v);  // halves away from zero
}

// Copies `rows` rows of `length` elements from `from` to `to`, which lies before it; the rows
// stand `stride` elements apart. Rows as long as the stride lie end to end and move in one copy.
template <class T>
void copyRows(const T* from, T* to, std::size_t length, std::size_t stride, std::size_t rows) {
  if (length == stride) {
    std::copy_n(from, length * rows, to);
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) std::copy_n(from + r * stride, length, to + r * stride);
}

// Sets `rows` rows of `length` elements, `stride` elements apart, to `value`.
template <class T>
void fillRows(T* to, std::size_t length, std::size_t stride, std::size_t rows, T value) {
  if (length == stride) {
    std::fill_n(to, length * rows, value);
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) std::fill_n(to + r * stride, length, value);
}

}  // namespace

DisplayFacility::DisplayFacility(Pixels pixels) : pixels_(pixels) { enterTextMode(); }

void DisplayFacility::enterTextMode() {
  graphics_ = false;
  textColour_ = startTextColour;
  background_ = startBackground;
  clearFill_ = Cell{' ', startTextColour, startBackground};
  cells_.reset(textModeRows, screenColumns, clearFill_);
  window_ = wholeScreen();
  row_ = column_ = 1;
}

DisplayFacility::Window DisplayFacility::wholeScreen() const {
  return Window{1, 1, cells_.rows(), cells_.columns()};
}

Cell DisplayFacility::textCell(std::uint8_t code) const {
  return Cell{code, static_cast<std::uint8_t>(textColour_), static_cast<std::uint8_t>(background_)};
}

void DisplayFacility::clearScreen() {
  clearFill_ = textCell(' ');
  cells_.reset(cells_.rows(), cells_.columns(), clearFill_);
  if (graphics_) fillPicture(clearFill_.background);
  row_ = column_ = 1;
}

void DisplayFacility::setTextColour(int colour) { textColour_ = colour & 15; }

void DisplayFacility::setBackgroundColour(std::int32_t colour) {
  // Text mode has no bright backgrounds (the attribute's top bit would blink): modulo 8.
  background_ = static_cast<int>(colour & (graphics_ ? 15 : 7));
}

void DisplayFacility::setTextPosition(int row, int column) {
  row_ = std::clamp(row, window_.top, window_.bottom);
  column_ = std::clamp(column, window_.left, window_.right);
}

void DisplayFacility::showText(std::string_view cp866) {
  setTextPosition(row_, column_);  // console output may have left the position outside the window
  for (const char byte : cp866) {
    putCell(row_, column_, textCell(code0AsBlank(byte)));
    if (++column_ > window_.right) {
      column_ = window_.left;
      if (++row_ > window_.bottom) {
        scrollUp(window_, textCell(' '));
        row_ = window_.bottom;
      }
    }
  }
}

void DisplayFacility::setScreenMode(int mode) {
  if (mode == startupMode) {
    enterTextMode();
  } else if (mode == graphicsMode18) {
    graphics_ = true;
    background_ = paletteIndex(Colour::black);
    clearFill_ = graphicsConsoleBlank;
    cells_.reset(graphicsModeRows, screenColumns, graphicsConsoleBlank);
    if (picture_)
      fillPicture(paletteIndex(Colour::black));
    else if (pixels_ == Pixels::kept)
      picture_.emplace();
    penColour_ = paletteIndex(Colour::white);
    pen_ = Point{0, 0};
    window_ = wholeScreen();
    row_ = column_ = 1;
  }
}

void DisplayFacility::fillPicture(std::uint8_t colour) {
  if (!picture_) return;
  std::memset(picture_->data(), colour, std::size_t{Framebuffer::width} * Framebuffer::height);
}

void DisplayFacility::setPenColour(int colour) {
  penColour_ = static_cast<std::uint8_t>(colour & 15);
}

void DisplayFacility::drawRectangle(int control, double x1, double y1, double x2, double y2) {
  if (!graphics_ || control != rectangleOutline) return;
  const Point a = toPixel(x1, y1), b = toPixel(x2, y2);
  drawLine({a.x, a.y}, {b.x, a.y});
  drawLine({b.x, a.y}, {b.x, b.y});
  drawLine({b.x, b.y}, {a.x, b.y});
  drawLine({a.x, b.y}, {a.x, a.y});
}

void DisplayFacility::movePen(double x, double y) { pen_ = toPixel(x, y); }

void DisplayFacility::drawLineTo(double x, double y) {
  const Point to = toPixel(x, y);
  if (graphics_) drawLine(pen_, to);
  pen_ = to;
}

void DisplayFacility::setTextWindow(int top, int left, int bottom, int right) {
  top = std::clamp(top, 1, cells_.rows());
  bottom = std::clamp(bottom, 1, cells_.rows());
  left = std::clamp(left, 1, cells_.columns());
  right = std::clamp(right, 1, cells_.columns());
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  window_ = Window{top, left, bottom, right};
  row_ = top;
  column_ = left;
}

void DisplayFacility::consoleWrite(std::string_view cp866) {
  constexpr char carriageReturn = 13, lineFeed = 10, backspace = 8;
  for (const char byte : cp866) {
    switch (byte) {
      case carriageReturn: column_ = 1; break;
      case lineFeed: consoleLineFeed(); break;
      case backspace:
        if (column_ > 1) --column_;
        break;
      default: {
        // Every other byte is a glyph, form feed (♀) included, as the PC console shows it.
        Cell cell = graphics_ ? graphicsConsoleBlank : cells_.at(row_, column_);
        cell.code = code0AsBlank(byte);
        putCell(row_, column_, cell);
        if (++column_ > cells_.columns()) {
          column_ = 1;
          consoleLineFeed();
        }
      }
    }
  }
}

void DisplayFacility::consoleLineFeed() {
  if (++row_ > cells_.rows()) {
    scrollUp(wholeScreen(), graphics_ ? graphicsConsoleBlank : clearFill_);
    row_ = cells_.rows();
  }
}

void DisplayFacility::putCell(int row, int column, Cell cell) {
  cells_.at(row, column) = cell;
  if (!graphics_ || !picture_) return;
  drawGlyph(picture_->data() +
                static_cast<std::ptrdiff_t>(glyphHeight * (row - 1)) * Framebuffer::width +
                glyphWidth * (column - 1),
            Framebuffer::width, font8x16[cell.code], cell.foreground, cell.background);
}

void DisplayFacility::scrollUp(const Window& area, Cell fill) {
  const auto columns = static_cast<std::size_t>(area.right - area.left + 1);
  const auto stride = static_cast<std::size_t>(cells_.columns());
  Cell* const top = &cells_.at(area.top, area.left);
  const auto moved = static_cast<std::size_t>(area.bottom - area.top);
  if (moved > 0) copyRows(top + stride, top, columns, stride, moved);
  std::fill_n(top + moved * stride, columns, fill);
  if (!graphics_ || !picture_) return;
  // The pixels of the area move up one text row; the row that comes in is blank.
  const int x0 = glyphWidth * (area.left - 1), x1 = glyphWidth * area.right;
  const int yTop = glyphHeight * (area.top - 1), yBottom = glyphHeight * area.bottom;
  const auto span = static_cast<std::size_t>(x1 - x0);
  constexpr auto width = static_cast<std::size_t>(Framebuffer::width);
  std::uint8_t* const first =
      picture_->data() + static_cast<std::size_t>(yTop) * width + static_cast<std::size_t>(x0);
  constexpr auto cellRows = static_cast<std::size_t>(glyphHeight);
  const auto rows = static_cast<std::size_t>(yBottom - yTop);
  const std::size_t movedRows = rows > cellRows ? rows - cellRows : 0;
  if (movedRows > 0) copyRows(first + cellRows * width, first, span, width, movedRows);
  fillRows(first + movedRows * width, span, width, rows - movedRows, fill.background);
}

DisplayFacility::Point DisplayFacility::toPixel(double x, double y) {
  return Point{roundCoordinate(x), roundCoordinate(y)};
}

// Bresenham's line: along the major axis every pixel from k = 0 to n is set, the minor
// coordinate being k * minor / n rounded to the nearest pixel, halves towards the end point,
// that is floor((2 k minor + n) / 2n). Only the steps whose major coordinate lies on the screen
// are walked, so a line that runs far off the screen costs no more than one across it, and its
// visible pixels are those of the whole line. The quotient is divided out once, at the first
// step walked; after it each step adds 2 minor to the remainder and carries into the quotient.
void DisplayFacility::drawLine(Point from, Point to) {
  const long long dx = std::llabs(to.x - from.x), dy = std::llabs(to.y - from.y);
  const bool xMajor = dx >= dy;
  const long long n = xMajor ? dx : dy, minorSpan = xMajor ? dy : dx;
  const long long major0 = xMajor ? from.x : from.y, minor0 = xMajor ? from.y : from.x;
  const long long majorStep = (xMajor ? to.x < from.x : to.y < from.y) ? -1 : 1;
  const long long minorStep = (xMajor ? to.y < from.y : to.x < from.x) ? -1 : 1;
  const long long majorLast = (xMajor ? Framebuffer::width : Framebuffer::height) - 1;
  const long long minorLast = (xMajor ? Framebuffer::height : Framebuffer::width) - 1;

  long long kFirst = 0, kLast = n;
  if (majorStep > 0) {
    kFirst = std::max(kFirst, -major0);
    kLast = std::min(kLast, majorLast - major0);
  } else {
    kFirst = std::max(kFirst, major0 - majorLast);
    kLast = std::min(kLast, major0);
  }
  if (kFirst > kLast || !picture_) return;
  std::uint8_t* const pixels = picture_->data();
  const std::ptrdiff_t majorStride = xMajor ? 1 : Framebuffer::width;
  const std::ptrdiff_t minorStride = xMajor ? Framebuffer::width : 1;

  if (minorSpan == 0) {  // along an axis, as most of the chart's lines are
    if (minor0 < 0 || minor0 > minorLast) return;
    const long long low = std::min(major0 + majorStep * kFirst, major0 + majorStep * kLast);
    std::uint8_t* p = pixels + low * majorStride + minor0 * minorStride;
    const long long count = kLast - kFirst + 1;
    if (xMajor) {
      std::memset(p, penColour_, static_cast<std::size_t>(count));
    } else {
      for (long long k = 0; k < count; ++k, p += majorStride) *p = penColour_;
    }
    return;
  }

  // Within 64 bits: k and the spans are below 2^31 (coordinates are held within 2^29).
  const long long twiceN = 2 * std::max(n, 1LL), twiceMinor = 2 * minorSpan;
  const long long start = kFirst * twiceMinor + n;
  long long quotient = start / twiceN, remainder = start % twiceN;
  long long major = major0 + majorStep * kFirst;
  long long minor = minor0 + minorStep * quotient;
  for (long long k = kFirst; k <= kLast; ++k) {
    if (minor >= 0 && minor <= minorLast)
      pixels[major * majorStride + minor * minorStride] = penColour_;
    else if ((minor < 0) == (minorStep < 0))
      break;  // the minor coordinate only moves further off the screen
    major += majorStep;
    remainder += twiceMinor;
    if (remainder >= twiceN) {
      remainder -= twiceN;
      minor += minorStep;
    }
  }
}

bool DisplayFacility::graphicsMode() const { return graphics_; }
const TextScreen& DisplayFacility::cells() const { return cells_; }
const Framebuffer& DisplayFacility::framebuffer() const {
  static const Framebuffer black;
  return graphics_ && picture_ ? *picture_ : black;
}
int DisplayFacility::row() const { return row_; }
int DisplayFacility::column() const { return column_; }
int DisplayFacility::textColour() const { return textColour_; }
int DisplayFacility::backgroundColour() const { return background_; }

}  // namespace orma
