// The chart scaled to the pixel areas a terminal may have for it: every line of the picture
// stays whole.
#include "display/graphics_scale.hpp"

#include <gtest/gtest.h>

#include <queue>
#include <set>
#include <string>
#include <vector>

#include "display/display_facility.hpp"

namespace orma {
namespace {

// One line or outline of the chart: how it is drawn, and the colour it is drawn in.
struct Element {
  std::string name;
  Colour colour;
  std::vector<std::array<int, 4>> segments;  // x1, y1, x2, y2; a rectangle's outline if `box`
  bool box = false;
};

constexpr int rows[16] = {382, 337, 292, 247, 220, 193, 166, 148,
                          130, 121, 121, 121, 121, 121, 130, 139};
constexpr int calculated[16] = {397, 380, 342, 300, 262, 225, 190, 160,
                                133, 121, 110, 103, 98,  93,  89,  85};

std::vector<Element> chartElements() {
  std::vector<Element> elements;
  elements.push_back({"outer border", Colour::lightGreen, {{4, 40, 636, 450}}, true});
  elements.push_back({"frame", Colour::lightGrey, {{65, 60, 590, 400}}, true});
  for (int i = 1; i <= 15; ++i) {
    const int x = 65 + 35 * (i - 1);
    elements.push_back(
        {"vertical grid line " + std::to_string(i), Colour::lightGrey, {{x, 60, x, 400}}});
  }
  for (const int y : {400, 355, 265, 171, 85})
    elements.push_back(
        {"horizontal grid line " + std::to_string(y), Colour::lightGrey, {{65, y, 590, y}}});
  Element normative{"normative curve", Colour::lightMagenta, {}};
  Element response{"calculated curve", Colour::lightCyan, {}};
  for (int i = 0; i < 15; ++i) {
    normative.segments.push_back({65 + 35 * i, rows[i], 100 + 35 * i, rows[i + 1]});
    response.segments.push_back({65 + 35 * i, calculated[i], 100 + 35 * i, calculated[i + 1]});
  }
  elements.push_back(normative);
  elements.push_back(response);
  return elements;
}

void draw(DisplayFacility& d, const Element& e) {
  d.setPenColour(e.colour);
  for (const auto& [x1, y1, x2, y2] : e.segments) {
    if (e.box) {
      d.drawRectangle(rectangleOutline, x1, y1, x2, y2);
    } else {
      d.movePen(x1, y1);
      d.drawLineTo(x2, y2);
    }
  }
}

// The picture as it stands at the chart's pause: scrolled up one text row by the prompt.
void scrollAsAtThePause(DisplayFacility& d) {
  d.setTextPosition(graphicsModeRows, 1);
  d.consoleWrite("\r\n");
}

// The pixels an element sets, in the picture at the pause.
std::vector<std::pair<int, int>> pixelsOf(const Element& e) {
  DisplayFacility d;
  d.setScreenMode(graphicsMode18);
  draw(d, e);
  scrollAsAtThePause(d);
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < Framebuffer::height; ++y)
    for (int x = 0; x < Framebuffer::width; ++x)
      if (d.framebuffer().at(x, y) != 0) pixels.emplace_back(x, y);
  return pixels;
}

// The target pixels (of `target`) that stand for source pixel `p` (of `source`): those whose
// share of the source holds it.
std::vector<int> targetsOf(int p, int source, int target) {
  std::vector<int> found;
  for (int i = 0; i < target; ++i) {
    const int begin = static_cast<int>(static_cast<long long>(i) * source / target);
    const int end =
        std::max(static_cast<int>(static_cast<long long>(i + 1) * source / target), begin + 1);
    if (p >= begin && p < end) found.push_back(i);
  }
  return found;
}

struct Scaled {
  IndexedImage image;
  int left = 0, width = 0, height = 0;  // where the picture stands in the image
};

// Where the scaled picture stands: the non-black columns and rows bound it; its size keeps the
// aspect of the 28 rows of 640 pixels and fills the area one way.
Scaled locate(IndexedImage image, int areaWidth, int areaHeight) {
  Scaled s{std::move(image)};
  int right = -1, bottom = -1;
  s.left = s.image.width;
  for (int y = 0; y < s.image.height; ++y)
    for (int x = 0; x < s.image.width; ++x)
      if (s.image.at(x, y) != 0) {
        s.left = std::min(s.left, x);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  // The outer border's corners are 4 pixels in from the picture's sides; the scaled width is
  // worked out from the aspect, and the border found must lie where it says.
  const bool fillsWidth = areaWidth * 448 <= areaHeight * 640;
  s.width = fillsWidth ? areaWidth : (2 * areaHeight * 640 + 448) / (2 * 448);
  s.height = fillsWidth ? (2 * areaWidth * 448 + 640) / (2 * 640) : areaHeight;
  s.left = (areaWidth - s.width) / 2;
  EXPECT_LE(bottom, s.height);
  EXPECT_LT(right, s.left + s.width);
  return s;
}

// 8-connected: every pixel of the set reaches every other through the set.
bool connected(const std::set<std::pair<int, int>>& pixels) {
  if (pixels.empty()) return false;
  std::set<std::pair<int, int>> seen{*pixels.begin()};
  std::queue<std::pair<int, int>> next;
  next.push(*pixels.begin());
  while (!next.empty()) {
    const auto [x, y] = next.front();
    next.pop();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::pair<int, int> p{x + dx, y + dy};
        if (pixels.count(p) != 0 && seen.insert(p).second) next.push(p);
      }
  }
  return seen.size() == pixels.size();
}

TEST(ScalePicture, KeepsEveryLineOfTheChartWhole) {
  const std::vector<Element> elements = chartElements();
  DisplayFacility chart;
  chart.setScreenMode(graphicsMode18);
  for (const Element& e : elements) draw(chart, e);
  scrollAsAtThePause(chart);

  const std::pair<int, int> areas[] = {{640, 352},  {640, 368}, {800, 560},
                                       {1280, 720}, {720, 414}, {640, 448}};
  for (const auto& [width, height] : areas) {
    SCOPED_TRACE(testing::Message() << width << 'x' << height);
    const IndexedImage image = scalePicture(chart.framebuffer(), 0, 28, width, height);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    const Scaled s = locate(image, width, height);
    for (const Element& e : elements) {
      SCOPED_TRACE(e.name);
      std::set<std::pair<int, int>> shown;
      for (const auto& [x, y] : pixelsOf(e)) {
        if (y >= 28 * 16) continue;
        for (const int tx : targetsOf(x, 640, s.width))
          for (const int ty : targetsOf(y, 28 * 16, s.height)) shown.insert({s.left + tx, ty});
      }
      ASSERT_FALSE(shown.empty());
      int own = 0;
      for (const auto& [x, y] : shown) {
        const std::uint8_t colour = s.image.at(x, y);
        ASSERT_NE(colour, 0) << "a gap at " << x << ',' << y;
        own += colour == paletteIndex(e.colour);
        // The curves show over the grid, the frame and the border: only a curve covers one.
        if (e.colour == Colour::lightMagenta || e.colour == Colour::lightCyan) {
          EXPECT_TRUE(colour == 11 || colour == 13) << x << ',' << y;
        }
      }
      EXPECT_TRUE(connected(shown)) << "the line is broken";
      EXPECT_GT(own, static_cast<int>(shown.size()) * 3 / 4) << "mostly its own colour";
    }
    // Nothing is lit that stands for no lit pixel.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < width; ++x) {
        if (s.image.at(x, y) == 0) continue;
        ASSERT_GE(x, s.left);
        bool lit = false;
        const int tx = x - s.left;
        for (int sy = y * 448 / s.height; sy <= (y + 1) * 448 / s.height && sy < 448 && !lit; ++sy)
          for (int sx = tx * 640 / s.width; sx <= (tx + 1) * 640 / s.width && sx < 640 && !lit;
               ++sx)
            lit = chart.framebuffer().at(sx, sy) != 0;
        ASSERT_TRUE(lit) << "a stray pixel at " << x << ',' << y;
      }
  }
}

// At the source size nothing changes; each lit pixel wins over black however small the area.
TEST(ScalePicture, CopiesAtTheSourceSizeAndKeepsALonePixelAtAnySize) {
  Framebuffer picture;
  picture.set(321, 200, 9);
  picture.set(0, 0, 4);
  const IndexedImage same = scalePicture(picture, 0, 30, 640, 480);
  EXPECT_TRUE(std::equal(same.pixels.begin(), same.pixels.end(), picture.data()));
  for (const auto& [width, height] : {std::pair{100, 75}, std::pair{13, 7}, std::pair{1, 1}}) {
    const IndexedImage small = scalePicture(picture, 0, 30, width, height);
    int blue = 0, red = 0;
    for (const std::uint8_t p : small.pixels) {
      blue += p == 9;
      red += p == 4;
    }
    EXPECT_EQ(blue + red >= 1, true) << width << 'x' << height;
    if (width > 1) {
      EXPECT_EQ(blue, 1) << width << 'x' << height;
    }
  }
}

}  // namespace
}  // namespace orma
