// Charts of run times: the times of one digit count from the history against
// the date, and the times of a stress command's runs against their number.
// A chart is laid out once as a short list of shapes in the picture's own
// coordinates (ChartShapes); the SVG writer turns that list into standalone
// SVG text, which the console writes to a file and the Qt window draws, and
// a window without an SVG renderer paints the same shapes itself.  Plain
// C++, no toolkit.
#ifndef TESMORA_APP_CHART_H_
#define TESMORA_APP_CHART_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/history_db.h"

namespace tesmora {

// The picture's size in SVG units (its viewBox) and the plot area inside it.
constexpr int kChartWidth = 800;
constexpr int kChartHeight = 480;
constexpr int kPlotLeft = 90;
constexpr int kPlotRight = 740;  // room for half a date label on the right
constexpr int kPlotTop = 60;
constexpr int kPlotBottom = 400;

// The fonts of the texts, the first ones with Japanese glyphs, and the size
// of a text that gives none.
extern const char* const kChartFonts;
constexpr double kChartFontSize = 14;

struct ChartXY {
  double x = 0;
  double y = 0;
};

struct ChartPoint {
  double x = 0;           // run number, or a wall-clock time in seconds
  std::int64_t ms = 0;    // the run's time in milliseconds (drawn in seconds)
  std::string note;       // the point's tooltip
};

// What a chart shows.  Every text is already in the user's language.
struct Chart {
  std::string title;
  std::string x_title;
  std::string y_title;
  std::vector<ChartPoint> points;  // drawn in this order, joined by a line
  // The marked points (an index into points, or npos for none) and their
  // labels.
  std::size_t fastest = npos;
  std::string fastest_label;
  std::size_t median = npos;
  std::string median_label;
  std::int64_t median_ms = 0;  // where the median's line is drawn
  std::string empty_text;      // shown instead of points when there are none
  // The text of an x tick at value, the ticks being step apart: the number
  // itself when unset.
  std::function<std::string(double value, double step)> x_text;
  // The distance between x ticks is a round number of seconds, minutes,
  // hours, days (dates) rather than 1, 2 or 5 times a power of ten.
  bool x_is_date = false;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

// One drawing step of a laid-out chart, in the picture's coordinates (0, 0
// top left, kChartWidth x kChartHeight, y downwards).  Colours are 0xRRGGBB.
struct ChartShape {
  enum class Kind {
    kRect,      // at[0] and at[1] opposite corners, filled with colour
    kLine,      // from at[0] to at[1], width wide, dashed (6 on, 4 off) or not
    kPolyline,  // through every point of at, not filled
    kRing,      // a circle's outline around at[0]
    kMarker,    // a filled dot of a run at at[0]; text is its tooltip
    kText,      // text on the baseline through at[0]
  };
  enum class Anchor { kStart, kMiddle, kEnd };  // where at[0] lies on a text's baseline

  Kind kind = Kind::kLine;
  // What the shape shows ("title", "xtick", "point", "fastest", ...; "" for
  // a plain grid or axis line): the SVG class.
  std::string name;
  // Shapes that follow each other with the same group ("grid", "axes",
  // "points") share their paint: the SVG writes them in one <g>.
  std::string group;
  std::vector<ChartXY> at;
  std::uint32_t colour = 0;  // the stroke, or the fill of a rect, marker or text
  double width = 1;          // a stroke's width
  bool dashed = false;
  double radius = 0;         // a ring's or marker's
  std::string text;          // a text's characters (UTF-8), a marker's tooltip
  Anchor anchor = Anchor::kStart;
  double size = kChartFontSize;  // a text's font size
  bool bold = false;
  bool upright = false;      // read from bottom to top, turned about at[0]
  // A tick's text: the coordinate of the place its value names on its axis.
  bool tick = false;
  double tick_at = 0;
};

// The shapes of chart in drawing order, the background first.
std::vector<ChartShape> ChartShapes(const Chart& chart);

// The standalone SVG document of chart (UTF-8, with its XML declaration):
// its shapes, written in order.
std::string ChartSvg(const Chart& chart);

// The round tick values from low to high that cover [low, high]: a step of 1,
// 2 or 5 times a power of ten (at least min_step), about `count` of them, the
// first at or below low and the last at or above high.
std::vector<double> RoundTicks(double low, double high, int count, double min_step = 0);

// The run whose time is the median of times: the lower middle one when the
// runs are ordered by time, equal times in the order of the runs; npos
// without times.
std::size_t MedianIndex(const std::vector<std::int64_t>& times);

// The median time as the stress summary gives it: the middle time, or the
// truncated mean of the two middle ones; 0 without times.
std::int64_t MedianMs(const std::vector<std::int64_t>& times);

// The chart of a stress command's runs of digits digits: times[i] is run
// i + 1's milliseconds; the fastest and the median marked.
Chart StressChart(std::int64_t digits, const std::vector<std::int64_t>& times);

// The chart of the history's runs of digits digits against their start
// (rows as ReadHistory gives them, any order; rows of other digit counts are
// left out), the fastest run that passed its checks marked.  The dates are
// local time.
Chart HistoryChart(std::int64_t digits, const std::vector<HistoryRow>& rows);

// Writes text as the file name in the current directory: a temporary file
// beside it, flushed to the disk and renamed over it, so that a failure never
// leaves half a file.  A name with a directory, a symbolic link, a directory
// or anything but a regular file under the name is refused.  False with
// *problem (a sentence for the user) when the file could not be written.
bool WriteChartFile(const std::string& name, const std::string& text, std::string* problem);

}  // namespace tesmora

#endif  // TESMORA_APP_CHART_H_
