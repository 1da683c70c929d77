/*
 * Paints a laid-out chart with GDI and keeps it in a window that can be resized, hidden and
 * repainted at will. Show stores the shapes and forces a repaint; the window procedure finds the
 * object behind the handle and passes messages to Handle, which sends WM_PAINT through Paint to
 * PaintChart. PaintChart works out one Mapping from chart units to pixels and draws the shapes in
 * their order, so later ones cover earlier ones. The counts it returns stay in painted_ to answer
 * kChartPaintedMessage. Create has to succeed before anything appears, though shapes given earlier
 * are kept.
 */
#include "app/win32/chart_window.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "host/windows_text.h"

namespace tesmora {

namespace {

// Taken from the last enumerator, so kText must stay last in ChartShape::Kind: PaintChart indexes
// a vector of this size by kind.
constexpr int kKinds = static_cast<int>(ChartShape::Kind::kText) + 1;

// COLORREF keeps red in the low byte, so the channels change places: 0xff8000 becomes 0x0080ff.
COLORREF ColourOf(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// The chart's coordinates on the device: one scale for both axes, the
// picture centred in the area.
struct Mapping {
  double scale = 1;
  double left = 0;
  double top = 0;

  int X(double x) const { return static_cast<int>(std::lround(left + x * scale)); }
  int Y(double y) const { return static_cast<int>(std::lround(top + y * scale)); }
  // At least one pixel, so that thin lines and dashes survive a small window: 1.5 units at scale
  // 0.2 round to 0 and give 1. For a font, height 0 would mean a default size.
  int Length(double units) const {
    return std::max(1, static_cast<int>(std::lround(units * scale)));
  }
};

// The caller owns the pen and deletes it. Geometric pens take a width and dashes that grow with
// the picture; the flat caps keep the 4-unit gaps open, where round ends would reach into them.
HPEN MakePen(const Mapping& map, const ChartShape& shape) {
  LOGBRUSH brush{BS_SOLID, ColourOf(shape.colour), 0};
  if (shape.dashed) {
    const DWORD dashes[] = {static_cast<DWORD>(map.Length(6)), static_cast<DWORD>(map.Length(4))};
    return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, map.Length(shape.width),
                        &brush, 2, dashes);
  }
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                      map.Length(shape.width), &brush, 0, nullptr);
}

// A font of the chart's texts: size units high (the em), bold or not, turned
// to read from bottom to top or not.
HFONT MakeFont(const Mapping& map, const ChartShape& shape, const std::wstring& face) {
  LOGFONTW font{};
  // A negative height asks for the em size; a positive one would be taken as the cell height,
  // which includes the internal leading, and give smaller letters.
  font.lfHeight = -map.Length(shape.size);
  font.lfWeight = shape.bold ? FW_BOLD : FW_NORMAL;
  // In tenths of a degree, counter-clockwise: 900 is a quarter turn.
  font.lfEscapement = shape.upright ? 900 : 0;
  font.lfOrientation = font.lfEscapement;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;  // outlines, which turn
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // Copies at most 31 characters; the zeroed structure supplies the terminator even when the face
  // name is cut.
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// Shapes with too few points are passed over. A pen, brush or font is deselected before it is
// deleted, because GDI objects must not be deleted while a device context holds them.
void PaintShape(HDC dc, const Mapping& map, const ChartShape& shape, const std::wstring& face) {
  const auto& at = shape.at;
  switch (shape.kind) {
    case ChartShape::Kind::kRect: {
      if (at.size() < 2) return;
      const RECT box{map.X(at[0].x), map.Y(at[0].y), map.X(at[1].x), map.Y(at[1].y)};
      HBRUSH brush = CreateSolidBrush(ColourOf(shape.colour));
      FillRect(dc, &box, brush);
      DeleteObject(brush);
      return;
    }
    case ChartShape::Kind::kLine:
    case ChartShape::Kind::kPolyline: {
      if (at.size() < 2) return;
      std::vector<POINT> points;
      for (const ChartXY& p : at) points.push_back({map.X(p.x), map.Y(p.y)});
      HPEN pen = MakePen(map, shape);
      HGDIOBJ old = SelectObject(dc, pen);
      Polyline(dc, points.data(), static_cast<int>(points.size()));
      SelectObject(dc, old);
      DeleteObject(pen);
      return;
    }
    case ChartShape::Kind::kRing:
    case ChartShape::Kind::kMarker: {
      if (at.empty()) return;
      const bool ring = shape.kind == ChartShape::Kind::kRing;
      const double r = shape.radius;
      // A ring is an outline of scaled width over an untouched inside; a marker is filled, with a
      // one-pixel edge of the same colour.
      HPEN pen = ring ? MakePen(map, shape) : CreatePen(PS_SOLID, 1, ColourOf(shape.colour));
      HBRUSH brush = ring ? nullptr : CreateSolidBrush(ColourOf(shape.colour));
      HGDIOBJ old_pen = SelectObject(dc, pen);
      HGDIOBJ old_brush =
          SelectObject(dc, ring ? GetStockObject(NULL_BRUSH) : static_cast<HGDIOBJ>(brush));
      // Ellipse leaves out the right and bottom edges of its box, so one is added to keep the
      // figure centred: at scale 1 without offset, centre 10 and radius 3 give the box 7 to 14,
      // pixels 7 to 13.
      Ellipse(dc, map.X(at[0].x - r), map.Y(at[0].y - r), map.X(at[0].x + r) + 1,
              map.Y(at[0].y + r) + 1);
      SelectObject(dc, old_brush);
      SelectObject(dc, old_pen);
      DeleteObject(pen);
      if (brush != nullptr) DeleteObject(brush);
      return;
    }
    case ChartShape::Kind::kText: {
      if (at.empty() || shape.text.empty()) return;
      const std::wstring text = Utf8ToWide(shape.text).value_or(std::wstring());
      HFONT font = MakeFont(map, shape, face);
      HGDIOBJ old = SelectObject(dc, font);
      UINT align = TA_BASELINE | TA_NOUPDATECP;
      switch (shape.anchor) {
        case ChartShape::Anchor::kStart: align |= TA_LEFT; break;
        case ChartShape::Anchor::kMiddle: align |= TA_CENTER; break;
        case ChartShape::Anchor::kEnd: align |= TA_RIGHT; break;
      }
      SetTextAlign(dc, align);
      SetTextColor(dc, ColourOf(shape.colour));
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, map.X(at[0].x), map.Y(at[0].y), text.c_str(), static_cast<int>(text.size()));
      SelectObject(dc, old);
      DeleteObject(font);
      return;
    }
  }
}

}  // namespace

std::vector<int> PaintChart(HDC dc, const RECT& area, const std::vector<ChartShape>& shapes,
                            const std::wstring& face) {
  std::vector<int> painted(kKinds, 0);
  const int width = area.right - area.left, height = area.bottom - area.top;
  // White around the picture where the area has another shape.
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &area, white);
  DeleteObject(white);
  // A minimized window can have an empty client area; the counts are then all zero.
  if (width <= 0 || height <= 0) return painted;
  Mapping map;
  // The tighter axis decides. An area twice as wide as the chart and just as high gives scale 1
  // and a margin of half the chart's width on either side.
  map.scale = std::min(static_cast<double>(width) / kChartWidth,
                       static_cast<double>(height) / kChartHeight);
  map.left = area.left + (width - kChartWidth * map.scale) / 2;
  map.top = area.top + (height - kChartHeight * map.scale) / 2;
  // The text cases change alignment, colour and background mode without undoing them; the restore
  // after the loop gives the caller its settings back.
  const int saved = SaveDC(dc);
  for (const ChartShape& shape : shapes) {
    PaintShape(dc, map, shape, face);
    ++painted[static_cast<int>(shape.kind)];
  }
  RestoreDC(dc, saved);
  return painted;
}

ChartWindow::~ChartWindow() {
  // DestroyWindow delivers WM_NCDESTROY to Handle before it returns, while the members still
  // exist. If the owner took the window down earlier, window_ is already null.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

bool ChartWindow::Create(HINSTANCE instance, HWND owner, UINT dpi, const std::wstring& title,
                         const std::wstring& face) {
  face_ = face;
  WNDCLASSEXW chart_class{};
  chart_class.cbSize = sizeof(chart_class);
  // A change of size alters the scale of the whole picture, so all of it is repainted, not just
  // the uncovered strip.
  chart_class.style = CS_HREDRAW | CS_VREDRAW;
  chart_class.lpfnWndProc = &ChartWindow::Procedure;
  chart_class.hInstance = instance;
  chart_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  chart_class.lpszClassName = kChartClass;
  // A class left registered by an earlier ChartWindow is reused.
  if (RegisterClassExW(&chart_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  // The client area holds the picture at its own size, scaled by the
  // resolution.
  const DWORD style = WS_OVERLAPPEDWINDOW;
  // At 144 dpi the client area is one and a half times the chart's units. The adjustment below
  // then grows the rectangle outwards by the frame, which is why the size is taken as differences.
  RECT frame{0, 0, MulDiv(kChartWidth, static_cast<int>(dpi), 96),
             MulDiv(kChartHeight, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  window_ = CreateWindowExW(0, kChartClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                            instance, this);
  return window_ != nullptr;
}

void ChartWindow::Show(const Chart& chart) {
  shapes_ = ChartShapes(chart);
  // Painted at once, so that the chart shows every run that has ended when
  // the command's end enables the controls again.
  if (window_ != nullptr) {
    // Leaves the window hidden if it is hidden; the stored shapes are then painted once it is
    // shown.
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }
}

LRESULT CALLBACK ChartWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The pointer given to CreateWindowExW arrives here. Messages that come before it, or after
  // WM_NCDESTROY, find no object and get the default handling.
  if (message == WM_NCCREATE) {
    auto* chart = static_cast<ChartWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    chart->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(chart));
  }
  auto* chart = reinterpret_cast<ChartWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (chart == nullptr) return DefWindowProcW(window, message, w, l);
  return chart->Handle(message, w, l);
}

void ChartWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  // Drawn off the screen first and copied at once, so that a new run does not
  // make the chart flicker.
  HDC memory = CreateCompatibleDC(dc);
  // Made compatible with the window's context, since a new memory context holds a monochrome
  // bitmap and would yield one. If either object is refused, the chart is painted straight to the
  // window.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    painted_ = PaintChart(memory, client, shapes_, face_);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  } else {
    painted_ = PaintChart(dc, client, shapes_, face_);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  EndPaint(window_, &paint);
}

LRESULT ChartWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  // A copy, because WM_NCDESTROY clears window_ before the default procedure still needs the
  // handle.
  HWND window = window_;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting covers the whole area
    case kChartPaintedMessage:
      // Before the first painting the vector is empty, so any kind gives 0, as does a number out
      // of range.
      return w < painted_.size() ? painted_[w] : 0;
    case WM_DPICHANGED: {
      // On a monitor of another resolution: the size the system suggests;
      // the painting follows the size.
      const RECT* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // Returning without the default handling keeps the window alive, as that would destroy it.
    case WM_CLOSE:
      // Closed by the user, it comes back with the next stress.
      ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace tesmora
