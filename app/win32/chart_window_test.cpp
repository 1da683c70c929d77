// The GDI painter of the chart window: a stress chart painted into bitmaps of
// several sizes, read back pixel by pixel: the white picture, a marker of the
// series' colour at every run's place, the rings of the fastest and the
// median around the right runs, the title's and the upright axis title's
// glyphs where the layout puts them.
#include "app/win32/chart_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tesmora {

namespace {

// A 32-bit bitmap of width x height with a device context on it, its pixels
// readable as 0xRRGGBB.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    // Black first, so that a pixel the painter leaves out shows.
    std::fill_n(static_cast<std::uint32_t*>(bits_), static_cast<std::size_t>(width) * height, 0u);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return dc_ != nullptr && bitmap_ != nullptr && bits_ != nullptr; }
  HDC dc() const { return dc_; }
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return static_cast<const std::uint32_t*>(bits_)[static_cast<std::size_t>(y) * width_ + x] &
           0xffffff;
  }
  // Whether a pixel within distance pixels of (x, y) has colour.
  bool Near(int x, int y, int distance, std::uint32_t colour) const {
    for (int dy = -distance; dy <= distance; ++dy) {
      for (int dx = -distance; dx <= distance; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < width_ && py < height_ && At(px, py) == colour) return true;
      }
    }
    return false;
  }
  // The box of the inked pixels (a channel below 0xc0: the glyphs' pixels,
  // which small antialiased texts leave grey) in [left, right) x [top,
  // bottom); empty (right < left) when there are none.
  RECT InkBox(int left, int top, int right, int bottom) const {
    RECT box{right, bottom, left - 1, top - 1};
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const std::uint32_t p = At(x, y);
        if (((p >> 16) & 0xff) < 0xc0 || ((p >> 8) & 0xff) < 0xc0 || (p & 0xff) < 0xc0) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x);
          box.bottom = std::max<LONG>(box.bottom, y);
        }
      }
    }
    return box;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

const ChartShape* Find(const std::vector<ChartShape>& shapes, ChartShape::Kind kind,
                       const std::string& name) {
  for (const ChartShape& shape : shapes) {
    if (shape.kind == kind && shape.name == name) return &shape;
  }
  return nullptr;
}

TEST(ChartWindowTest, PaintsEveryRunAndTheMarksScaledToTheArea) {
  const std::vector<std::int64_t> times = {1500, 1000, 2000, 1200, 1800};
  const std::vector<ChartShape> shapes = ChartShapes(StressChart(65536, times));
  struct Size {
    int width, height;
  };
  // The picture's own size, half of it, and an area wider than the picture,
  // which centres it with the same scale on both axes.
  for (const Size size : {Size{800, 480}, Size{400, 240}, Size{1000, 480}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Canvas canvas(size.width, size.height);
    ASSERT_TRUE(canvas.ok());
    const RECT area{0, 0, size.width, size.height};
    const std::vector<int> painted = PaintChart(canvas.dc(), area, shapes, L"MS PGothic");
    ASSERT_EQ(painted.size(), static_cast<std::size_t>(ChartShape::Kind::kText) + 1);
    EXPECT_EQ(painted[static_cast<int>(ChartShape::Kind::kMarker)], 5);
    EXPECT_EQ(painted[static_cast<int>(ChartShape::Kind::kRing)], 2);
    EXPECT_EQ(painted[static_cast<int>(ChartShape::Kind::kPolyline)], 1);

    const double scale = std::min(size.width / 800.0, size.height / 480.0);
    const double left = (size.width - 800 * scale) / 2, top = (size.height - 480 * scale) / 2;
    const auto x_of = [&](double x) { return static_cast<int>(left + x * scale + 0.5); };
    const auto y_of = [&](double y) { return static_cast<int>(top + y * scale + 0.5); };
    // White everywhere the picture has no shape, also around it.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{size.width - 1, size.height - 1},
                               std::pair{size.width - 1, 0}, std::pair{0, size.height - 1}}) {
      EXPECT_EQ(canvas.At(x, y), 0xffffffu) << x << "," << y;
    }
    // A marker in the series' colour at every run.
    for (const ChartShape& shape : shapes) {
      if (shape.kind != ChartShape::Kind::kMarker) continue;
      EXPECT_TRUE(canvas.Near(x_of(shape.at[0].x), y_of(shape.at[0].y), 1, 0x1565c0))
          << shape.text;
    }
    // The rings: red around the fastest run (the second), green around the
    // median (the first, 1500 ms), on their circles and not elsewhere.
    const ChartShape* fastest = Find(shapes, ChartShape::Kind::kRing, "fastest");
    const ChartShape* median = Find(shapes, ChartShape::Kind::kRing, "median");
    ASSERT_NE(fastest, nullptr);
    ASSERT_NE(median, nullptr);
    for (const auto& [ring, colour] : {std::pair{fastest, 0xc62828u}, std::pair{median, 0x2e7d32u}}) {
      const int cx = x_of(ring->at[0].x), cy = y_of(ring->at[0].y);
      const int r = static_cast<int>(ring->radius * scale + 0.5);
      EXPECT_TRUE(canvas.Near(cx - r, cy, 1, colour)) << ring->name;
      EXPECT_TRUE(canvas.Near(cx + r, cy, 1, colour)) << ring->name;
      EXPECT_TRUE(canvas.Near(cx, cy + r, 1, colour)) << ring->name;
      EXPECT_FALSE(canvas.Near(cx, cy, 0, colour)) << ring->name;
    }
    EXPECT_FALSE(canvas.Near(x_of(fastest->at[0].x) + static_cast<int>(30 * scale),
                             y_of(fastest->at[0].y) - static_cast<int>(30 * scale), 2, 0xc62828));
    // The title's glyphs around its anchor, centred on it.
    const ChartShape* title = Find(shapes, ChartShape::Kind::kText, "title");
    ASSERT_NE(title, nullptr);
    const int title_x = x_of(title->at[0].x), title_y = y_of(title->at[0].y);
    // (Above the highest tick's value, which reaches into the plot's top.)
    const RECT glyphs = canvas.InkBox(x_of(0), y_of(0), x_of(800) - 1, y_of(45));
    ASSERT_LE(glyphs.left, glyphs.right);
    EXPECT_LT(glyphs.left, title_x);
    EXPECT_GT(glyphs.right, title_x);
    EXPECT_LT(std::abs((glyphs.left + glyphs.right) / 2 - title_x), static_cast<int>(20 * scale) + 2);
    EXPECT_LE(glyphs.bottom, title_y + static_cast<int>(6 * scale) + 1);  // on its baseline
    // The upright title left of the axis reads from bottom to top: its
    // glyphs stand taller than wide.
    const RECT upright = canvas.InkBox(x_of(0), y_of(kPlotTop), x_of(40), y_of(kPlotBottom));
    ASSERT_LE(upright.left, upright.right);
    EXPECT_GT(upright.bottom - upright.top, 2 * (upright.right - upright.left));
  }
}

TEST(ChartWindowTest, AnAreaWithoutRoomPaintsNothing) {
  Canvas canvas(8, 8);
  ASSERT_TRUE(canvas.ok());
  const RECT empty{0, 0, 0, 0};
  const std::vector<int> painted =
      PaintChart(canvas.dc(), empty, ChartShapes(StressChart(16384, {900})), L"MS PGothic");
  for (int count : painted) EXPECT_EQ(count, 0);
}

}  // namespace

}  // namespace tesmora
