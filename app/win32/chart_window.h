// The chart window of stress on Win32: a window of its own beside the form
// that paints a laid-out chart (app/chart.h) with GDI, scaled to its size.
// Windows has no SVG renderer that every system offers, so the window paints
// the chart's shapes itself, the same shapes the SVG text is written from.
#ifndef TESMORA_APP_WIN32_CHART_WINDOW_H_
#define TESMORA_APP_WIN32_CHART_WINDOW_H_

#include <windows.h>

#include <string>
#include <vector>

#include "app/chart.h"

namespace tesmora {

// The window class of the chart window, and the message it answers with the
// number of shapes of one kind (wParam: a ChartShape::Kind) that its last
// painting drew: what a program that drives the window (its test) reads.
inline constexpr wchar_t kChartClass[] = L"TesmoraChart1";
inline constexpr UINT kChartPaintedMessage = WM_APP + 20;

// Paints shapes into area of dc, the chart's picture scaled to fit it
// whole (the same scale on both axes, centred, white around), the texts
// in the font face.  Returns how many shapes of each kind it drew, by kind.
std::vector<int> PaintChart(HDC dc, const RECT& area, const std::vector<ChartShape>& shapes,
                            const std::wstring& face);

class ChartWindow {
 public:
  ChartWindow() = default;
  ~ChartWindow();
  ChartWindow(const ChartWindow&) = delete;
  ChartWindow& operator=(const ChartWindow&) = delete;

  // Makes the hidden window, owned by owner, its client area the chart's
  // picture at dpi (96: one pixel per unit); false when the system refused it.
  bool Create(HINSTANCE instance, HWND owner, UINT dpi, const std::wstring& title,
              const std::wstring& face);
  HWND handle() const { return window_; }

  // Shows chart from now on, painted before it returns when the window shows.
  void Show(const Chart& chart);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Paint();

  HWND window_ = nullptr;
  std::wstring face_;
  std::vector<ChartShape> shapes_;
  std::vector<int> painted_;  // shapes of each kind in the last painting
};

}  // namespace tesmora

#endif  // TESMORA_APP_WIN32_CHART_WINDOW_H_
