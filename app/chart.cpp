/*
 * Turns run times into a chart and the chart into SVG text. StressChart and HistoryChart fill a
 * Chart with points, labels and the indexes of the marked runs. ChartShapes lays that Chart out as
 * a flat list of shapes in picture coordinates, and ChartSvg writes the list in the same order,
 * one element per shape. The ticks are chosen before anything is placed, because the outermost
 * ticks define the scale that every point, line and mark goes through. WriteChartFile is
 * independent of the rest and puts any finished text on the disk.
 */
#include "app/chart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "app/progress.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"

namespace tesmora {

// The names stand in single quotes because the list ends up in a double-quoted attribute, where
// ChartSvg escapes them.
const char* const kChartFonts =
    "'Noto Sans CJK JP', 'Noto Sans JP', 'IPAexGothic', 'IPAGothic', 'TakaoGothic', "
    "'VL Gothic', 'Hiragino Sans', 'Yu Gothic', 'Meiryo', 'DejaVu Sans', sans-serif";

namespace {

// Text and attribute values with the five characters XML reserves escaped;
// control characters, which XML 1.0 does not allow, become spaces.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // The cast matters for UTF-8: where char is signed, bytes from 0x80 up are negative and
        // would be taken for control characters, turning Japanese text into spaces.
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') ? ' ' : c;
    }
  }
  return out;
}

// A coordinate or a value: at most three decimals, no trailing zeros.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The stripping of zeros stops at the point at the latest, since "%.3f" writes one: 100 goes
  // from "100.000" to "100." and then "100", keeping its own zeros.
  if (s.back() == '.') s.pop_back();
  // A tiny negative such as -0.0004 prints as "-0.000" and would be left as "-0".
  if (s == "-0") s = "0";
  return s;
}

// The distances between date ticks, in seconds.
constexpr double kDateSteps[] = {60,    120,    300,    600,    900,     1800,    3600,
                                 7200,  10800,  21600,  43200,  86400,   172800,  604800,
                                 1209600, 2592000, 7776000, 15552000, 31536000};

// The local time's offset from UTC at t, in seconds.
long LocalOffset(std::int64_t t) {
  std::tm local{};
  long offset = 0;
  if (!LocalTimeOf(t, &local, &offset)) return 0;
  return offset;
}

// Falls back to the plain number of seconds when the time has no local form or strftime gives
// nothing, so a label is not left blank.
std::string LocalDate(std::int64_t t, const char* format) {
  std::tm local{};
  long offset = 0;
  if (!LocalTimeOf(t, &local, &offset)) return std::to_string(t);
  char text[64];
  if (std::strftime(text, sizeof text, format, &local) == 0) return std::to_string(t);
  return text;
}

// Date ticks covering [low, high] at round local times, about count of them.
std::vector<double> DateTicks(double low, double high, int count) {
  // A single run has low equal to high. Half an hour on each side gives it a span of 3600 seconds,
  // which with a count of 6 leads to ticks ten minutes apart.
  if (high - low < 60) {
    low -= 1800;
    high += 1800;
  }
  // The longest step stands when no step in the table is long enough.
  double step = kDateSteps[std::size(kDateSteps) - 1];
  for (double s : kDateSteps) {
    // The steps ascend, so the first that fits is the finest. Nine days with a count of 6 make 9
    // steps of one day, too many, but 4.5 steps of two days, so two days is taken.
    if ((high - low) / s <= count) {
      step = s;
      break;
    }
  }
  // Spans too long for the table get a whole multiple of its last step: ten such steps with a
  // count of 6 give ceil(10 / 6) = 2, so the step doubles.
  if ((high - low) / step > count) step = std::ceil((high - low) / count / step) * step;
  // Rounding happens on the time shifted to local and is then shifted back, so a one-day step
  // lands on local midnight and not on UTC midnight. One offset, taken at low, serves all ticks
  // and keeps them evenly spaced.
  const double offset = static_cast<double>(LocalOffset(static_cast<std::int64_t>(low)));
  const double first = std::floor((low + offset) / step) * step - offset;
  std::vector<double> ticks;
  // Runs until a tick reaches high, so the last tick lies at or beyond it, as the first lies at or
  // before low.
  for (double t = first; ticks.empty() || ticks.back() < high; t += step) ticks.push_back(t);
  if (ticks.size() < 2) ticks.push_back(ticks.back() + step);
  return ticks;
}

}  // namespace

// Takes the distance that would give count intervals and rounds it up to 1, 2, 5 or 10 times a
// power of ten. For 0 to 1.72 with a count of 5 the rough distance is 0.344, the power 0.1 and the
// step 0.5, giving 0, 0.5, 1, 1.5 and 2.
std::vector<double> RoundTicks(double low, double high, int count, double min_step) {
  // Written as a negation so that NaN is caught along with equal and reversed bounds. A span of
  // zero would otherwise reach log10 below.
  if (!(high > low)) high = low + std::max(min_step, 1.0);
  const double rough = (high - low) / std::max(count, 1);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Holds when the rough distance is over 5 times the power: 0 to 40 with a count of 5 is 8 apart,
  // so the step becomes 10.
  double step = 10 * power;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) {
      step = m * power;
      break;
    }
  }
  // Applied after the rounding, so the step stays round only if min_step is itself 1, 2 or 5 times
  // a power of ten. Runs 1 to 5 with a count of 8 would get a step of 0.5; the minimum of 1 keeps
  // ticks on whole run numbers.
  step = std::max(step, min_step);
  // Counted in steps, so that the values stay exact multiples of the step.
  const double first = std::floor(low / step + 1e-9);
  // The slack keeps a high that is a multiple of the step, but divides to a hair above a whole
  // number, from adding an empty interval at the end.
  const double last = std::ceil(high / step - 1e-9);
  std::vector<double> ticks;
  for (double k = first; k <= last; ++k) ticks.push_back(k * step);
  // ChartShapes divides by the distance between the first and last tick, so one tick alone is not
  // enough.
  if (ticks.size() < 2) ticks.push_back((last + 1) * step);
  return ticks;
}

// Sorts indexes and leaves the times in place, so the result still names a run. For 4000, 1000,
// 3000, 2000 the order is 1, 3, 2, 0 and element (4 - 1) / 2 = 1 gives index 3, the run of 2000.
std::size_t MedianIndex(const std::vector<std::int64_t>& times) {
  if (times.empty()) return Chart::npos;
  std::vector<std::size_t> order(times.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&times](std::size_t a, std::size_t b) { return times[a] < times[b]; });
  return order[(times.size() - 1) / 2];
}

// With an even count the result need not be the time of the run MedianIndex picks: 4000, 1000,
// 3000, 2000 give 2500 here while the marked run took 2000, so the median's line can pass beside
// its ring.
std::int64_t MedianMs(const std::vector<std::int64_t>& times) {
  if (times.empty()) return 0;
  std::vector<std::int64_t> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

namespace {

using Shape = ChartShape;

// The second corner must not be left of or above the first: SvgElement subtracts them to get the
// width and height, which SVG does not allow to be negative.
Shape Rect(const char* name, double x1, double y1, double x2, double y2, std::uint32_t colour) {
  Shape s;
  s.kind = Shape::Kind::kRect;
  s.name = name;
  s.at = {{x1, y1}, {x2, y2}};
  s.colour = colour;
  return s;
}

// An empty group means that the line carries its own paint in the SVG; otherwise the paint comes
// from the enclosing group.
Shape Line(const char* group, const char* name, double x1, double y1, double x2, double y2,
           std::uint32_t colour, double width, bool dashed = false) {
  Shape s;
  s.kind = Shape::Kind::kLine;
  s.group = group;
  s.name = name;
  s.at = {{x1, y1}, {x2, y2}};
  s.colour = colour;
  s.width = width;
  s.dashed = dashed;
  return s;
}

Shape Text(const char* name, double x, double y, Shape::Anchor anchor, std::uint32_t colour,
           std::string text) {
  Shape s;
  s.kind = Shape::Kind::kText;
  s.name = name;
  s.at = {{x, y}};
  s.anchor = anchor;
  s.colour = colour;
  s.text = std::move(text);
  return s;
}

// The value's coordinate is passed apart from the text's position because the two differ: a y
// tick's baseline sits 5 units below its grid line.
Shape TickText(const char* name, double x, double y, Shape::Anchor anchor, std::string text,
               double at) {
  Shape s = Text(name, x, y, anchor, 0x333333, std::move(text));
  s.tick = true;
  s.tick_at = at;
  return s;
}

// The mask limits the number to six digits, so that "#", the digits and the terminator fill the
// eight bytes exactly.
std::string Colour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
  return text;
}

const char* AnchorName(Shape::Anchor anchor) {
  switch (anchor) {
    case Shape::Anchor::kMiddle: return "middle";
    case Shape::Anchor::kEnd: return "end";
    case Shape::Anchor::kStart: break;
  }
  return "start";
}

// The paint a group's shapes share, as the attributes of its <g>.
std::string GroupPaint(const Shape& first) {
  // Only the group's first shape is asked, so shapes of one group must agree in kind of paint,
  // colour and width. One that differs would be drawn in the first one's paint.
  if (first.kind == Shape::Kind::kMarker) return " fill=\"" + Colour(first.colour) + "\"";
  return " stroke=\"" + Colour(first.colour) + "\" stroke-width=\"" + Number(first.width) + "\"";
}

// One shape as an SVG element; inside a group without the paint the group
// gives.
std::string SvgElement(const Shape& s) {
  const bool grouped = !s.group.empty();
  std::string e;
  // Written without escaping, unlike the texts, so a shape's name must be a plain word.
  const std::string name = s.name.empty() ? "" : " class=\"" + s.name + "\"";
  switch (s.kind) {
    case Shape::Kind::kRect:
      e = "<rect" + name + " x=\"" + Number(s.at[0].x) + "\" y=\"" + Number(s.at[0].y) +
          "\" width=\"" + Number(s.at[1].x - s.at[0].x) + "\" height=\"" +
          Number(s.at[1].y - s.at[0].y) + "\" fill=\"" + Colour(s.colour) + "\"/>\n";
      break;
    case Shape::Kind::kLine:
      e = "<line" + name + " x1=\"" + Number(s.at[0].x) + "\" y1=\"" + Number(s.at[0].y) +
          "\" x2=\"" + Number(s.at[1].x) + "\" y2=\"" + Number(s.at[1].y) + "\"";
      if (!grouped) {
        e += " stroke=\"" + Colour(s.colour) + "\" stroke-width=\"" + Number(s.width) + "\"";
      }
      // Dashes are not part of the group's paint, so they are written on the line itself even
      // inside a group.
      if (s.dashed) e += " stroke-dasharray=\"6 4\"";
      e += "/>\n";
      break;
    case Shape::Kind::kPolyline: {
      std::string points;
      for (const ChartXY& p : s.at) {
        if (!points.empty()) points += ' ';
        points += Number(p.x) + "," + Number(p.y);
      }
      e = "<polyline" + name + " points=\"" + points + "\" fill=\"none\"";
      if (!grouped) {
        e += " stroke=\"" + Colour(s.colour) + "\" stroke-width=\"" + Number(s.width) + "\"";
      }
      e += "/>\n";
      break;
    }
    case Shape::Kind::kRing:
      e = "<circle" + name + " cx=\"" + Number(s.at[0].x) + "\" cy=\"" + Number(s.at[0].y) +
          "\" r=\"" + Number(s.radius) + "\" fill=\"none\"";
      if (!grouped) {
        e += " stroke=\"" + Colour(s.colour) + "\" stroke-width=\"" + Number(s.width) + "\"";
      }
      e += "/>\n";
      break;
    case Shape::Kind::kMarker:
      e = "<circle" + name + " cx=\"" + Number(s.at[0].x) + "\" cy=\"" + Number(s.at[0].y) +
          "\" r=\"" + Number(s.radius) + "\"";
      if (!grouped) e += " fill=\"" + Colour(s.colour) + "\"";
      // A title element inside a shape is what SVG viewers show as its tooltip.
      e += "><title>" + Escaped(s.text) + "</title></circle>\n";
      break;
    case Shape::Kind::kText:
      e = "<text" + name + " x=\"" + Number(s.at[0].x) + "\" y=\"" + Number(s.at[0].y) +
          "\" text-anchor=\"" + AnchorName(s.anchor) + "\"";
      // The root element sets the default size and the texts inherit it, so only a different size
      // is written.
      if (s.size != kChartFontSize) e += " font-size=\"" + Number(s.size) + "\"";
      e += " fill=\"" + Colour(s.colour) + "\"";
      if (s.bold) e += " font-weight=\"bold\"";
      if (s.tick) e += " data-at=\"" + Number(s.tick_at) + "\"";
      if (s.upright) {
        // The rotation is about the text's own anchor point, so x and y keep their meaning; -90
        // degrees turns it to read upwards.
        e += " transform=\"rotate(-90 " + Number(s.at[0].x) + " " + Number(s.at[0].y) + ")\"";
      }
      e += ">" + Escaped(s.text) + "</text>\n";
      break;
  }
  return e;
}

}  // namespace

// The order of the pushes is the order of painting, later shapes covering earlier ones. Shapes of
// one group must be pushed without others in between, or ChartSvg opens a second group for the
// rest.
std::vector<ChartShape> ChartShapes(const Chart& chart) {
  std::vector<Shape> shapes;
  shapes.push_back(Rect("background", 0, 0, kChartWidth, kChartHeight, 0xffffff));
  {
    Shape title = Text("title", kChartWidth / 2.0, 34, Shape::Anchor::kMiddle, 0x222222,
                       chart.title);
    title.size = 18;
    shapes.push_back(title);
  }

  // The ranges: the times from 0 to a round value above the slowest; the x
  // values as they are, widened to round ticks.
  double slowest = 0, x_low = 0, x_high = 0;
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const ChartPoint& p = chart.points[i];
    slowest = std::max(slowest, p.ms / 1000.0);
    // The first point sets both bounds. Starting from 0 would stretch a date axis back to 1970.
    x_low = i == 0 ? p.x : std::min(x_low, p.x);
    x_high = i == 0 ? p.x : std::max(x_high, p.x);
  }
  if (chart.median != Chart::npos) slowest = std::max(slowest, chart.median_ms / 1000.0);
  // The minimum of 0.001 is one millisecond, the finest time a point holds and the last decimal
  // Number writes. If all times are 0, RoundTicks still spans 0 to 1, so at_y does not divide by
  // zero.
  const std::vector<double> y_ticks = RoundTicks(0, slowest, 5, 0.001);
  std::vector<double> x_ticks;
  if (chart.x_is_date) {
    // Without points a made-up range still yields ticks, so an empty chart keeps its axes.
    x_ticks = chart.points.empty() ? DateTicks(0, 86400, 4) : DateTicks(x_low, x_high, 6);
  } else {
    x_ticks = RoundTicks(chart.points.empty() ? 1 : x_low, chart.points.empty() ? 2 : x_high,
                         8, 1);
  }
  const double y_top = y_ticks.back(), x_min = x_ticks.front(), x_max = x_ticks.back();
  // The ticks are evenly spaced, so the first gap stands for all of them; x_text uses it to choose
  // how much of a date to show.
  const double x_step = x_ticks.size() > 1 ? x_ticks[1] - x_ticks[0] : 1;
  // The outer ticks, not the outer points, meet the plot's edges. With ticks from 1 to 5, run 2
  // lies at 90 + 1/4 * 650 = 252.5.
  const auto at_x = [&](double x) {
    return kPlotLeft + (x - x_min) / (x_max - x_min) * (kPlotRight - kPlotLeft);
  };
  // Picture y grows downwards, so the height is subtracted from the bottom edge: 1 second under a
  // top tick of 2 lies at 400 - 0.5 * 340 = 230.
  const auto at_y = [&](double seconds) {
    return kPlotBottom - seconds / y_top * (kPlotBottom - kPlotTop);
  };

  // The grid, the ticks and their values.
  for (double v : y_ticks) {
    shapes.push_back(Line("grid", "", kPlotLeft, at_y(v), kPlotRight, at_y(v), 0xe0e0e0, 1));
  }
  for (double v : x_ticks) {
    shapes.push_back(Line("grid", "", at_x(v), kPlotTop, at_x(v), kPlotBottom, 0xe0e0e0, 1));
  }
  shapes.push_back(
      Line("axes", "", kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, 0x333333, 1.5));
  shapes.push_back(Line("axes", "", kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom, 0x333333, 1.5));
  for (double v : y_ticks) {
    shapes.push_back(
        TickText("ytick", kPlotLeft - 8, at_y(v) + 5, Shape::Anchor::kEnd, Number(v), at_y(v)));
  }
  for (double v : x_ticks) {
    shapes.push_back(TickText("xtick", at_x(v), kPlotBottom + 22, Shape::Anchor::kMiddle,
                              chart.x_text ? chart.x_text(v, x_step) : Number(v), at_x(v)));
  }
  shapes.push_back(Text("xtitle", (kPlotLeft + kPlotRight) / 2.0, kPlotBottom + 54,
                        Shape::Anchor::kMiddle, 0x222222, chart.x_title));
  const double y_middle = (kPlotTop + kPlotBottom) / 2.0;
  {
    Shape title = Text("ytitle", 24, y_middle, Shape::Anchor::kMiddle, 0x222222, chart.y_title);
    title.upright = true;
    shapes.push_back(title);
  }

  if (chart.points.empty()) {
    shapes.push_back(Text("empty", (kPlotLeft + kPlotRight) / 2.0, y_middle,
                          Shape::Anchor::kMiddle, 0x666666, chart.empty_text));
    // The marks below index into points, so an empty chart ends here with its axes and titles
    // already laid out.
    return shapes;
  }

  // The median's line under the points.
  if (chart.median != Chart::npos && chart.median < chart.points.size()) {
    const double y = at_y(chart.median_ms / 1000.0);
    shapes.push_back(
        Line("", "median-line", kPlotLeft, y, kPlotRight, y, 0x2e7d32, 1.5, /*dashed=*/true));
  }
  if (chart.points.size() > 1) {
    Shape series;
    series.kind = Shape::Kind::kPolyline;
    series.name = "series";
    series.colour = 0x1565c0;
    series.width = 1.5;
    // Joins the points in stored order, so whoever fills a Chart must add them by rising x, or the
    // line runs back on itself.
    for (const ChartPoint& p : chart.points) series.at.push_back({at_x(p.x), at_y(p.ms / 1000.0)});
    shapes.push_back(series);
  }
  // Many points are drawn smaller, so that they stay apart.
  const double radius = chart.points.size() > 200 ? 1.5 : 3;
  for (const ChartPoint& p : chart.points) {
    Shape point;
    point.kind = Shape::Kind::kMarker;
    point.group = "points";
    point.name = "point";
    point.at = {{at_x(p.x), at_y(p.ms / 1000.0)}};
    point.radius = radius;
    point.colour = 0x1565c0;
    point.text = p.note;
    shapes.push_back(point);
  }

  // A mark: a ring around the point and its label beside it, kept inside
  // the plot area.
  // dy places the label below (positive) or above the point; above also
  // stays clear of the median's line.
  const auto mark = [&](const char* kind, std::size_t index, const std::string& label,
                        std::uint32_t colour, double dy) {
    const ChartPoint& p = chart.points[index];
    const double x = at_x(p.x), y = at_y(p.ms / 1000.0);
    // A label above its point starts from whichever is higher, the point or the median's line. A
    // point at 250 with the line at 230 gets its baseline at 230 - 12 = 218, above both.
    const double from = dy < 0 ? std::min(y, at_y(chart.median_ms / 1000.0)) : y;
    Shape ring;
    ring.kind = Shape::Kind::kRing;
    ring.name = kind;
    ring.at = {{x, y}};
    ring.radius = 7;
    ring.colour = colour;
    ring.width = 2;
    shapes.push_back(ring);
    // Labels point towards the middle of the plot, so a long one beside an outer run does not
    // leave the picture.
    const bool right_half = x > (kPlotLeft + kPlotRight) / 2.0;
    // Baselines stay between 74 and 394. A fast run drawn at 390 would put its label at 412, among
    // the tick texts, and is held at 394.
    const double label_y = std::clamp(from + dy, kPlotTop + 14.0, kPlotBottom - 6.0);
    Shape text = Text("", x + (right_half ? -10 : 10), label_y,
                      right_half ? Shape::Anchor::kEnd : Shape::Anchor::kStart, colour, label);
    text.name = std::string(kind) + "-label";
    text.bold = true;
    shapes.push_back(text);
  };
  if (chart.median != Chart::npos && chart.median < chart.points.size()) {
    // When one run is both median and fastest, its two rings coincide and the later one covers
    // this one. The opposite signs of dy keep the two labels apart.
    mark("median", chart.median, chart.median_label, 0x2e7d32, -12);
  }
  if (chart.fastest != Chart::npos && chart.fastest < chart.points.size()) {
    mark("fastest", chart.fastest, chart.fastest_label, 0xc62828, 22);
  }
  return shapes;
}

std::string ChartSvg(const Chart& chart) {
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kChartWidth) +
         "\" height=\"" + std::to_string(kChartHeight) + "\" viewBox=\"0 0 " +
         std::to_string(kChartWidth) + " " + std::to_string(kChartHeight) + "\" font-family=\"" +
         Escaped(kChartFonts) + "\" font-size=\"" + Number(kChartFontSize) + "\">\n";
  std::string group;  // the <g> open now
  for (const ChartShape& shape : ChartShapes(chart)) {
    // A shape without a group has an empty name here, which closes the open group without starting
    // another.
    if (shape.group != group) {
      if (!group.empty()) svg += "</g>\n";
      group = shape.group;
      if (!group.empty()) svg += "<g class=\"" + group + "\"" + GroupPaint(shape) + ">\n";
    }
    svg += SvgElement(shape);
  }
  // The last shape may still be in a group, as when a chart has points but no marked run.
  if (!group.empty()) svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

Chart StressChart(std::int64_t digits, const std::vector<std::int64_t>& times) {
  Chart chart;
  // TRANSLATORS: the title of the stress chart; the digits.
  chart.title = Format(Tr("負荷試験 円周率%lld桁 各回の計算時間"), static_cast<long long>(digits));
  // TRANSLATORS: the x axis of the stress chart: the run's number.
  chart.x_title = Tr("計算回数（回目）");
  chart.y_title = Tr("計算時間（秒）");
  chart.empty_text = Tr("まだ終わった計算はありません。");
  for (std::size_t i = 0; i < times.size(); ++i) {
    ChartPoint p;
    // Runs are numbered from 1 on the axis, while fastest and median count from 0.
    p.x = static_cast<double>(i + 1);
    p.ms = times[i];
    // TRANSLATORS: a point of the stress chart: the run's number and time.
    p.note = Format(Tr("%llu回目 %s秒"), static_cast<unsigned long long>(i + 1),
                    SecondsText(times[i]).c_str());
    chart.points.push_back(p);
  }
  if (!times.empty()) {
    // min_element returns the first of equal times, so the earliest of equally fast runs is
    // marked. The index is valid for points too, because the loop above added one point per time
    // in the same order.
    chart.fastest = static_cast<std::size_t>(std::min_element(times.begin(), times.end()) -
                                             times.begin());
    chart.fastest_label = Format(Tr("最速 %s秒"), SecondsText(times[chart.fastest]).c_str());
    chart.median = MedianIndex(times);
    chart.median_ms = MedianMs(times);
    chart.median_label = Format(Tr("中央値 %s秒"), SecondsText(chart.median_ms).c_str());
  }
  chart.x_text = [](double value, double) { return Number(value); };
  return chart;
}

Chart HistoryChart(std::int64_t digits, const std::vector<HistoryRow>& rows) {
  Chart chart;
  // TRANSLATORS: the title of the history chart; the digits.
  chart.title = Format(Tr("履歴 円周率%lld桁の計算時間"), static_cast<long long>(digits));
  chart.x_title = Tr("開始日時");
  chart.y_title = Tr("計算時間（秒）");
  chart.empty_text = Tr("履歴に記録された計算はありません。");
  chart.x_is_date = true;
  // Pointers into the caller's rows avoid copying them; they are used only within this call.
  std::vector<const HistoryRow*> runs;
  for (const HistoryRow& row : rows) {
    if (row.digits == digits) runs.push_back(&row);
  }
  // Puts the points in rising order of time, which the joining line relies on; rows with the same
  // start keep the order they came in.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const HistoryRow* a, const HistoryRow* b) { return a->start < b->start; });
  for (const HistoryRow* row : runs) {
    // Both checks must read exactly "passed"; any other text shows the run as abnormal and keeps
    // it from being the fastest.
    const bool passed = row->roundoff == "passed" && row->known_digits == "passed";
    ChartPoint p;
    p.x = static_cast<double>(row->start);
    p.ms = row->time_ms;
    // TRANSLATORS: a point of the history chart: the start, the time and
    // the verdict.
    p.note = Format(Tr("%s  %s秒  %s"), LocalDate(row->start, "%Y-%m-%d %H:%M:%S").c_str(),
                    SecondsText(row->time_ms).c_str(), passed ? Tr("正常") : Tr("異常"));
    // Must come before the push_back: the size is then the index this point is about to get. The
    // strict comparison leaves the mark on the older of two equally fast runs.
    if (passed && (chart.fastest == Chart::npos || p.ms < chart.points[chart.fastest].ms)) {
      chart.fastest = chart.points.size();
    }
    chart.points.push_back(p);
  }
  if (chart.fastest != Chart::npos) {
    chart.fastest_label =
        Format(Tr("最速 %s秒"), SecondsText(chart.points[chart.fastest].ms).c_str());
  }
  // Runs later, when ChartShapes lays the chart out, whereas the notes were made above. Both use
  // the local time zone, so it must not change in between if they are to agree. Steps of a day or
  // more drop the time of day.
  chart.x_text = [](double value, double step) {
    return LocalDate(static_cast<std::int64_t>(value), step >= 86400 ? "%Y-%m-%d" : "%m-%d %H:%M");
  };
  return chart;
}

bool WriteChartFile(const std::string& name, const std::string& text, std::string* problem) {
  // Sets *problem and returns false, so each check can leave in one statement; problem must not be
  // null.
  const auto failed = [&name, problem](const char* reason) {
    *problem = Format(Tr("グラフを%sに書き込めませんでした。（%s）"), EscapeControls(name).c_str(),
                      reason);
    return false;
  };
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return failed(Tr("このディレクトリのファイル名ではありません"));
  }
  const FileStatus old = LookAt(name.c_str());
  // Only "no such file" counts as a free name. With any other error it is unknown what is there,
  // so nothing is written.
  if (!old.exists() && old.error != ENOENT) return failed(std::strerror(old.error));
  // A symbolic link is refused here as not regular, which keeps its target untouched.
  if (old.exists() && old.kind != FileKind::kRegular) {
    return failed(old.kind == FileKind::kDirectory ? std::strerror(EISDIR) : FileKindName(old.kind));
  }
  // A rename needs rights to the directory, not to the file it replaces, so without this check a
  // write-protected file would be replaced all the same.
  if (old.exists() && !MayWrite(name.c_str())) return failed(std::strerror(errno));
  // Written beside the old file and renamed over it only when complete and
  // on the disk.  The records' signal slot is free: no Compute run is under
  // way while a chart is written.
  FileReplacement out(name.c_str(), SignalSlot::kRecords);
  if (!out.created()) return failed(std::strerror(out.error()));
  std::string taken;
  // The reason arrives as text of its own and is passed on as it is, not wrapped by failed.
  if (!out.TakeOver(name.c_str(), &taken)) {
    *problem = taken;
    return false;
  }
  int error = 0;
  // The write comes first and a failed one skips the flush, so errno still belongs to the step
  // that failed.
  if (!WriteAll(out.fd(), text.data(), text.size()) || !SyncFile(out.fd())) error = errno;
  // Close stands first in the condition so that it runs even after an error; its own errno counts
  // only when nothing failed earlier.
  if (!out.Close() && error == 0) error = errno;
  // The rename is the last step and is skipped after any error, so the old file stays in place
  // until the new one is complete.
  if (error == 0 && !out.Place(name.c_str())) error = errno;
  if (error != 0) return failed(std::strerror(error));
  return true;
}

}  // namespace tesmora
