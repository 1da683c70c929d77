// Charts of run times as standalone SVG text: the times of one digit count
// from the history against the date, and the times of a stress command's
// runs against their number.  Plain text, no toolkit: the console writes it
// to a file and the window draws the same text.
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

// The fonts of the texts, the first ones with Japanese glyphs.
extern const char* const kChartFonts;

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

// The standalone SVG document of chart (UTF-8, with its XML declaration).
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
