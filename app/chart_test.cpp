// The SVG charts: well-formed XML read back by a small strict parser, points
// where the axes' own ticks say their values lie, the fastest and median
// marks on the right runs, escaped texts, empty and one-point series, and
// the chart file replaced safely; the shapes a chart is laid out as (one
// marker per run, the marks around the right ones), which the SVG writes one
// element each.
#include "app/chart.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/progress.h"
#include "run/test_support.h"

namespace tesmora {

namespace {

// One element of a parsed document.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the character data directly inside, entities resolved
  std::vector<std::unique_ptr<Element>> children;

  void FindAll(const std::string& wanted_class, std::vector<const Element*>* out) const {
    const auto it = attributes.find("class");
    if (it != attributes.end() && it->second == wanted_class) out->push_back(this);
    for (const auto& child : children) child->FindAll(wanted_class, out);
  }
  std::vector<const Element*> All(const std::string& wanted_class) const {
    std::vector<const Element*> out;
    FindAll(wanted_class, &out);
    return out;
  }
  double Number(const std::string& attribute) const { return std::stod(attributes.at(attribute)); }
};

// A strict reader of the XML the charts use: the declaration, elements,
// quoted attributes (each once), character data and the predefined and
// numeric entities.  Anything else (a bare & or <, a tag closed by another
// name, text after the root) is an error with its offset.
class XmlReader {
 public:
  explicit XmlReader(const std::string& text) : s_(text) {}

  std::unique_ptr<Element> Document(std::string* error) {
    try {
      if (s_.rfind("<?xml ", 0) == 0) {
        const std::size_t end = s_.find("?>");
        if (end == std::string::npos) Fail("unterminated declaration");
        i_ = end + 2;
      }
      SkipSpace();
      auto root = ReadElement();
      SkipSpace();
      if (i_ != s_.size()) Fail("content after the root element");
      return root;
    } catch (const std::string& what) {
      *error = what;
      return nullptr;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw what + " at offset " + std::to_string(i_);
  }
  void SkipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) {
      ++i_;
    }
  }
  std::string Name() {
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                              s_[i_] == '_' || s_[i_] == ':' || s_[i_] == '.')) {
      ++i_;
    }
    if (i_ == start) Fail("name expected");
    return s_.substr(start, i_ - start);
  }
  // Character data up to stop, entities resolved.
  std::string Characters(char stop) {
    std::string out;
    while (i_ < s_.size() && s_[i_] != stop) {
      const char c = s_[i_];
      if (c == '<') Fail("bare <");
      if (c == '&') {
        const std::size_t end = s_.find(';', i_);
        if (end == std::string::npos) Fail("bare &");
        const std::string entity = s_.substr(i_ + 1, end - i_ - 1);
        static const std::map<std::string, std::string> kNamed = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        if (kNamed.count(entity) != 0) {
          out += kNamed.at(entity);
        } else if (entity.size() > 1 && entity[0] == '#') {
          out += static_cast<char>(std::stoi(entity.substr(1)));
        } else {
          Fail("unknown entity " + entity);
        }
        i_ = end + 1;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') {
        Fail("control character");
      }
      out += c;
      ++i_;
    }
    return out;
  }
  std::unique_ptr<Element> ReadElement() {
    if (i_ >= s_.size() || s_[i_] != '<') Fail("< expected");
    ++i_;
    auto element = std::make_unique<Element>();
    element->name = Name();
    for (;;) {
      SkipSpace();
      if (i_ >= s_.size()) Fail("unterminated tag");
      if (s_.compare(i_, 2, "/>") == 0) {
        i_ += 2;
        return element;
      }
      if (s_[i_] == '>') {
        ++i_;
        break;
      }
      const std::string attribute = Name();
      SkipSpace();
      if (i_ >= s_.size() || s_[i_] != '=') Fail("= expected");
      ++i_;
      SkipSpace();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) Fail("quoted value expected");
      const char quote = s_[i_++];
      std::string value = Characters(quote);
      if (i_ >= s_.size()) Fail("unterminated value");
      ++i_;
      if (!element->attributes.emplace(attribute, value).second) Fail("attribute twice");
    }
    for (;;) {
      element->text += Characters('<');
      if (i_ >= s_.size()) Fail("unclosed element " + element->name);
      if (s_.compare(i_, 2, "</") == 0) {
        i_ += 2;
        if (Name() != element->name) Fail("mismatched end tag of " + element->name);
        SkipSpace();
        if (i_ >= s_.size() || s_[i_] != '>') Fail("> expected");
        ++i_;
        return element;
      }
      element->children.push_back(ReadElement());
    }
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

std::unique_ptr<Element> Parse(const std::string& svg) {
  std::string error;
  auto root = XmlReader(svg).Document(&error);
  EXPECT_NE(root, nullptr) << error << "\n" << svg;
  return root;
}

// The place of a value on an axis, from its ticks: each tick's value (its
// text, or a value given for date ticks) at its coordinate (data-at); the
// ticks must lie on one straight line, checked here.
struct Axis {
  std::vector<double> values, at;
  double Place(double v) const {
    return at.front() + (v - values.front()) * (at.back() - at.front()) /
                            (values.back() - values.front());
  }
};

Axis ReadAxis(const Element& root, const std::string& tick_class) {
  Axis axis;
  for (const Element* tick : root.All(tick_class)) {
    axis.values.push_back(std::stod(tick->text));
    axis.at.push_back(tick->Number("data-at"));
  }
  EXPECT_GE(axis.values.size(), 2u) << tick_class;
  if (axis.values.size() < 2) return Axis{{0, 1}, {0, 1}};
  for (std::size_t i = 0; i < axis.values.size(); ++i) {
    EXPECT_NEAR(axis.Place(axis.values[i]), axis.at[i], 0.01) << tick_class << " " << i;
  }
  return axis;
}

// Whether step is 1, 2 or 5 times a power of ten.
bool RoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / power;
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

TEST(ChartTest, StressChartIsStandaloneSvgWithRoundTicksAndPointsWhereTheValuesSay) {
  const std::vector<std::vector<std::int64_t>> series = {
      {1532, 1498, 1611, 1502, 1720},
      {683, 690, 702, 688},
      {15, 17, 16, 14, 18, 20, 13, 12, 11, 19, 22, 21, 23},
      {125000, 98000, 101000},
      {0, 0, 1},
  };
  for (const auto& times : series) {
    SCOPED_TRACE(times.size());
    const std::string svg = ChartSvg(StressChart(1048576, times));
    const auto root = Parse(svg);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "svg");
    EXPECT_EQ(root->attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root->attributes.at("viewBox"), "0 0 800 480");
    EXPECT_NE(root->attributes.at("font-family").find("Noto Sans CJK JP"), std::string::npos);

    const Axis x = ReadAxis(*root, "xtick"), y = ReadAxis(*root, "ytick");
    // The times from 0, both axes in round steps covering every value.
    EXPECT_EQ(y.values.front(), 0);
    EXPECT_TRUE(RoundStep(y.values[1] - y.values[0])) << y.values[1] - y.values[0];
    EXPECT_TRUE(RoundStep(x.values[1] - x.values[0])) << x.values[1] - x.values[0];
    EXPECT_LE(x.values.front(), 1);
    EXPECT_GE(x.values.back(), static_cast<double>(times.size()));
    const auto points = root->All("point");
    ASSERT_EQ(points.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_GE(y.values.back(), times[i] / 1000.0);
      EXPECT_NEAR(points[i]->Number("cx"), x.Place(static_cast<double>(i + 1)), 0.01) << i;
      EXPECT_NEAR(points[i]->Number("cy"), y.Place(times[i] / 1000.0), 0.01) << i;
      // Inside the picture's plot area.
      EXPECT_GE(points[i]->Number("cx"), kPlotLeft);
      EXPECT_LE(points[i]->Number("cx"), kPlotRight);
      EXPECT_GE(points[i]->Number("cy"), kPlotTop);
      EXPECT_LE(points[i]->Number("cy"), kPlotBottom);
    }
    EXPECT_EQ(root->All("series").size(), 1u);
  }
}

TEST(ChartTest, FastestAndMedianMarkTheRightRuns) {
  struct Case {
    std::vector<std::int64_t> times;
    std::size_t fastest;  // the run's index
    std::size_t median;
    std::int64_t median_ms;
  };
  const Case cases[] = {
      {{5000, 3000, 4000}, 1, 2, 4000},
      // Even: the line at the truncated mean of the middle two, the lower
      // middle run marked.
      {{4000, 1000, 3000, 2000}, 1, 3, 2500},
      {{1001, 1000}, 1, 1, 1000},
      // Equal times keep the order of their runs.
      {{3000, 3000, 1000}, 2, 0, 3000},
      {{700, 700, 700, 700, 700}, 0, 2, 700},
      {{9, 1, 8, 2, 7, 3, 6}, 1, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.times));
    EXPECT_EQ(MedianIndex(c.times), c.median);
    EXPECT_EQ(MedianMs(c.times), c.median_ms);
    const auto root = Parse(ChartSvg(StressChart(65536, c.times)));
    ASSERT_NE(root, nullptr);
    const auto points = root->All("point");
    const auto fastest = root->All("fastest");
    const auto median = root->All("median");
    ASSERT_EQ(fastest.size(), 1u);
    ASSERT_EQ(median.size(), 1u);
    EXPECT_EQ(fastest[0]->attributes.at("cx"), points[c.fastest]->attributes.at("cx"));
    EXPECT_EQ(fastest[0]->attributes.at("cy"), points[c.fastest]->attributes.at("cy"));
    EXPECT_EQ(median[0]->attributes.at("cx"), points[c.median]->attributes.at("cx"));
    EXPECT_EQ(median[0]->attributes.at("cy"), points[c.median]->attributes.at("cy"));
    const Axis y = ReadAxis(*root, "ytick");
    const auto line = root->All("median-line");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NEAR(line[0]->Number("y1"), y.Place(c.median_ms / 1000.0), 0.01);
    // The labels give the times the summary gives.
    const std::string fastest_text =
        root->All("fastest-label").at(0)->text;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lld.%03lld",
                  static_cast<long long>(c.times[c.fastest] / 1000),
                  static_cast<long long>(c.times[c.fastest] % 1000));
    EXPECT_NE(fastest_text.find(expected), std::string::npos) << fastest_text;
  }
}

TEST(ChartTest, TextsAreEscaped) {
  Chart chart = StressChart(16384, {1200, 1100});
  chart.title = "a < b & \"c\" > 'd' ]]> <!-- x -->";
  chart.x_title = "<script>alert(1)</script>";
  chart.points[0].note = "&amp; stays &amp;";
  chart.fastest_label = "tab\tand\x01" "control";
  const std::string svg = ChartSvg(chart);
  EXPECT_EQ(svg.find("<script>"), std::string::npos);
  const auto root = Parse(svg);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->All("title").at(0)->text, chart.title);
  EXPECT_EQ(root->All("xtitle").at(0)->text, chart.x_title);
  EXPECT_EQ(root->All("point").at(0)->children.at(0)->text, "&amp; stays &amp;");
  // XML 1.0 has no place for most control characters.
  EXPECT_EQ(root->All("fastest-label").at(0)->text, "tab\tand control");
}

TEST(ChartTest, EmptyAndOnePointSeries) {
  {
    const Chart chart = StressChart(16384, {});
    const auto root = Parse(ChartSvg(chart));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->All("point").empty());
    EXPECT_TRUE(root->All("fastest").empty());
    EXPECT_TRUE(root->All("median").empty());
    ASSERT_EQ(root->All("empty").size(), 1u);
    EXPECT_EQ(root->All("empty")[0]->text, chart.empty_text);
    ReadAxis(*root, "xtick");
    ReadAxis(*root, "ytick");
  }
  {
    const auto root = Parse(ChartSvg(StressChart(16384, {1234})));
    ASSERT_NE(root, nullptr);
    const auto points = root->All("point");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(root->All("series").empty());  // no line of one point
    EXPECT_TRUE(root->All("empty").empty());
    const Axis x = ReadAxis(*root, "xtick"), y = ReadAxis(*root, "ytick");
    EXPECT_NEAR(points[0]->Number("cx"), x.Place(1), 0.01);
    EXPECT_NEAR(points[0]->Number("cy"), y.Place(1.234), 0.01);
    EXPECT_EQ(root->All("fastest").at(0)->attributes.at("cx"), points[0]->attributes.at("cx"));
    EXPECT_EQ(root->All("median").at(0)->attributes.at("cy"), points[0]->attributes.at("cy"));
  }
  {
    const auto root = Parse(ChartSvg(HistoryChart(16384, {})));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->All("point").empty());
    EXPECT_EQ(root->All("empty").size(), 1u);
  }
}

// The shapes of a kind (and name, when given) in drawing order.
std::vector<const ChartShape*> ShapesOf(const std::vector<ChartShape>& shapes, ChartShape::Kind kind,
                                        const std::string& name = "") {
  std::vector<const ChartShape*> out;
  for (const ChartShape& shape : shapes) {
    if (shape.kind == kind && (name.empty() || shape.name == name)) out.push_back(&shape);
  }
  return out;
}

// Every element of the document below the root, groups and tooltips left out:
// one per drawn shape.
void CountDrawn(const Element& element, std::size_t* count) {
  for (const auto& child : element.children) {
    if (child->name == "g") {
      CountDrawn(*child, count);
    } else if (child->name != "title") {
      ++*count;
    }
  }
}

TEST(ChartTest, ShapesHoldOneMarkerPerRunWithTheFastestAndTheMedianRinged) {
  struct Case {
    std::vector<std::int64_t> times;
    std::size_t fastest;
    std::size_t median;
  };
  const Case cases[] = {
      {{1532, 1498, 1611}, 1, 0},
      {{683, 690, 702, 688, 650}, 4, 3},
      {{2000, 2000}, 0, 0},
      {{900}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.times));
    const Chart chart = StressChart(1048576, c.times);
    const std::vector<ChartShape> shapes = ChartShapes(chart);
    ASSERT_FALSE(shapes.empty());
    // The white background under everything, the whole picture.
    EXPECT_EQ(shapes.front().kind, ChartShape::Kind::kRect);
    EXPECT_EQ(shapes.front().colour, 0xffffffu);
    ASSERT_EQ(shapes.front().at.size(), 2u);
    EXPECT_EQ(shapes.front().at[1].x, kChartWidth);
    EXPECT_EQ(shapes.front().at[1].y, kChartHeight);

    const auto markers = ShapesOf(shapes, ChartShape::Kind::kMarker);
    ASSERT_EQ(markers.size(), c.times.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
      EXPECT_EQ(markers[i]->text, chart.points[i].note);
      ASSERT_EQ(markers[i]->at.size(), 1u);
      EXPECT_GE(markers[i]->at[0].x, kPlotLeft);
      EXPECT_LE(markers[i]->at[0].x, kPlotRight);
      EXPECT_GE(markers[i]->at[0].y, kPlotTop);
      EXPECT_LE(markers[i]->at[0].y, kPlotBottom);
      // Later runs to the right; a longer time higher up (smaller y).
      if (i > 0) {
        EXPECT_GT(markers[i]->at[0].x, markers[i - 1]->at[0].x);
      }
      for (std::size_t j = 0; j < markers.size(); ++j) {
        if (c.times[i] > c.times[j]) {
          EXPECT_LT(markers[i]->at[0].y, markers[j]->at[0].y);
        }
      }
    }
    // The series joins the markers, a line of two runs or more.
    const auto series = ShapesOf(shapes, ChartShape::Kind::kPolyline, "series");
    ASSERT_EQ(series.size(), c.times.size() > 1 ? 1u : 0u);
    if (!series.empty()) {
      ASSERT_EQ(series[0]->at.size(), markers.size());
      for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(series[0]->at[i].x, markers[i]->at[0].x);
        EXPECT_EQ(series[0]->at[i].y, markers[i]->at[0].y);
      }
    }
    // Two rings, each around its run's marker and drawn over the markers,
    // each with its bold label in the ring's colour.
    const auto rings = ShapesOf(shapes, ChartShape::Kind::kRing);
    ASSERT_EQ(rings.size(), 2u);
    for (const auto& [name, index] : {std::pair<std::string, std::size_t>{"fastest", c.fastest},
                                      std::pair<std::string, std::size_t>{"median", c.median}}) {
      const auto ring = ShapesOf(shapes, ChartShape::Kind::kRing, name);
      ASSERT_EQ(ring.size(), 1u) << name;
      EXPECT_EQ(ring[0]->at[0].x, markers[index]->at[0].x) << name;
      EXPECT_EQ(ring[0]->at[0].y, markers[index]->at[0].y) << name;
      EXPECT_GT(ring[0]->radius, markers[index]->radius) << name;
      EXPECT_GT(ring[0], markers.back()) << name;
      const auto label = ShapesOf(shapes, ChartShape::Kind::kText, name + "-label");
      ASSERT_EQ(label.size(), 1u) << name;
      EXPECT_TRUE(label[0]->bold);
      EXPECT_EQ(label[0]->colour, ring[0]->colour);
    }
    EXPECT_NE(ShapesOf(shapes, ChartShape::Kind::kText, "fastest-label")[0]->text.find(
                  SecondsText(c.times[c.fastest])),
              std::string::npos);
    // The median's dashed line at the median time, under the markers.
    const auto median_line = ShapesOf(shapes, ChartShape::Kind::kLine, "median-line");
    ASSERT_EQ(median_line.size(), 1u);
    EXPECT_TRUE(median_line[0]->dashed);
    EXPECT_EQ(median_line[0]->at[0].y, markers[c.median]->at[0].y);
    EXPECT_LT(median_line[0], markers.front());
    // The title upright on the left reads from bottom to top.
    const auto y_title = ShapesOf(shapes, ChartShape::Kind::kText, "ytitle");
    ASSERT_EQ(y_title.size(), 1u);
    EXPECT_TRUE(y_title[0]->upright);
    EXPECT_EQ(y_title[0]->text, chart.y_title);

    // The SVG writes each shape as one element.
    const auto root = Parse(ChartSvg(chart));
    ASSERT_NE(root, nullptr);
    std::size_t drawn = 0;
    CountDrawn(*root, &drawn);
    EXPECT_EQ(drawn, shapes.size());
  }
}

TEST(ChartTest, ShapesOfAnEmptyChartSayThatNothingEnded) {
  const Chart chart = StressChart(16384, {});
  const std::vector<ChartShape> shapes = ChartShapes(chart);
  EXPECT_TRUE(ShapesOf(shapes, ChartShape::Kind::kMarker).empty());
  EXPECT_TRUE(ShapesOf(shapes, ChartShape::Kind::kRing).empty());
  EXPECT_TRUE(ShapesOf(shapes, ChartShape::Kind::kPolyline).empty());
  const auto empty = ShapesOf(shapes, ChartShape::Kind::kText, "empty");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0]->text, chart.empty_text);
  EXPECT_GE(ShapesOf(shapes, ChartShape::Kind::kText, "xtick").size(), 2u);
  EXPECT_GE(ShapesOf(shapes, ChartShape::Kind::kText, "ytick").size(), 2u);
}

HistoryRow Row(std::int64_t start, std::int64_t digits, std::int64_t ms, bool passed = true) {
  HistoryRow row;
  row.start = start;
  row.command = "compute";
  row.digits = digits;
  row.time_ms = ms;
  row.roundoff = "passed";
  row.known_digits = passed ? "passed" : "failed";
  return row;
}

TEST(ChartTest, HistoryChartShowsOneDigitCountByDateWithTheFastestPassedRunMarked) {
  // The dates of the ticks in UTC, so that the test reads them back.
  const char* old_tz = std::getenv("TZ");
  const std::string saved = old_tz != nullptr ? old_tz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const std::int64_t day = 86400, start = 1796000000;  // 2026-11-30
  // Newest first, as the history lists them; a faster run that failed and a
  // run of another digit count.
  const std::vector<HistoryRow> rows = {
      Row(start + 9 * day, 1048576, 2100), Row(start + 7 * day, 1048576, 900, false),
      Row(start + 6 * day, 2097152, 500),  Row(start + 3 * day, 1048576, 1900),
      Row(start + 1 * day, 1048576, 2000), Row(start, 1048576, 2400),
  };
  const Chart chart = HistoryChart(1048576, rows);
  const auto root = Parse(ChartSvg(chart));
  if (old_tz != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  ASSERT_NE(root, nullptr);
  const auto points = root->All("point");
  ASSERT_EQ(points.size(), 5u);
  // Oldest on the left.
  const std::int64_t expected_ms[] = {2400, 2000, 1900, 900, 2100};
  const std::int64_t expected_day[] = {0, 1, 3, 7, 9};
  const Axis y = ReadAxis(*root, "ytick");
  // The date ticks: "YYYY-MM-DD" at midnight, as many days apart.
  const auto xticks = root->All("xtick");
  ASSERT_GE(xticks.size(), 2u);
  Axis x;
  for (const Element* tick : xticks) {
    std::tm tm{};
    ASSERT_NE(strptime(tick->text.c_str(), "%Y-%m-%d", &tm), nullptr) << tick->text;
    x.values.push_back(static_cast<double>(timegm(&tm)));
    x.at.push_back(tick->Number("data-at"));
  }
  EXPECT_LE(x.values.front(), static_cast<double>(start));
  EXPECT_GE(x.values.back(), static_cast<double>(start + 9 * day));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(points[i]->Number("cx"), x.Place(static_cast<double>(start + expected_day[i] * day)),
                0.01) << i;
    EXPECT_NEAR(points[i]->Number("cy"), y.Place(expected_ms[i] / 1000.0), 0.01) << i;
  }
  // The failed run is drawn but not the fastest.
  const auto fastest = root->All("fastest");
  ASSERT_EQ(fastest.size(), 1u);
  EXPECT_EQ(fastest[0]->attributes.at("cx"), points[2]->attributes.at("cx"));
  EXPECT_TRUE(root->All("median").empty());
}

TEST(ChartTest, RoundTicks) {
  struct Case {
    double low, high;
    int count;
    double min_step;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {0, 1.72, 5, 0.001, {0, 0.5, 1, 1.5, 2}},
      {0, 0.702, 5, 0.001, {0, 0.2, 0.4, 0.6, 0.8}},
      {0, 125, 5, 0.001, {0, 50, 100, 150}},
      {1, 5, 8, 1, {1, 2, 3, 4, 5}},
      {1, 13, 8, 1, {0, 2, 4, 6, 8, 10, 12, 14}},
      {1, 1, 8, 1, {1, 2}},
      {0, 0, 5, 0.001, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {1, 1000, 8, 1, {0, 200, 400, 600, 800, 1000}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = RoundTicks(c.low, c.high, c.count, c.min_step);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
}

class ChartFileTest : public InTempDirTest {};

TEST_F(ChartFileTest, ReplacesTheFileWholeAndNeverThroughALink) {
  std::string problem;
  ASSERT_TRUE(WriteChartFile("chart.svg", "<svg/>\n", &problem)) << problem;
  EXPECT_EQ(ReadFileBytes("chart.svg"), "<svg/>\n");
  ::chmod("chart.svg", 0640);
  ASSERT_TRUE(WriteChartFile("chart.svg", "<svg>2</svg>\n", &problem)) << problem;
  EXPECT_EQ(ReadFileBytes("chart.svg"), "<svg>2</svg>\n");
  struct stat st {};
  ASSERT_EQ(::stat("chart.svg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions kept

  // A link is refused, its target untouched; a directory and a name with a
  // directory are refused; nothing is left beside them.
  {
    std::ofstream("target.txt") << "mine";
  }
  ASSERT_EQ(::symlink("target.txt", "link.svg"), 0);
  ::mkdir("folder.svg", 0755);
  ::mkdir("sub", 0755);
  for (const char* name : {"link.svg", "folder.svg", "sub/chart.svg", "../chart.svg", ""}) {
    problem.clear();
    EXPECT_FALSE(WriteChartFile(name, "<svg/>\n", &problem)) << name;
    EXPECT_FALSE(problem.empty()) << name;
  }
  EXPECT_EQ(ReadFileBytes("target.txt"), "mine");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"chart.svg", "folder.svg", "link.svg", "sub",
                                             "target.txt"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "sub"));
}

}  // namespace

}  // namespace tesmora
