// A small writer of self-contained SVG documents: the few elements a chart
// needs (groups, lines, rectangles, circles, polylines, polygons, text and
// one style sheet), coordinates in user units (pixels) with two decimals,
// texts and attribute values escaped for XML. The writer only lays out what
// it is given; a coordinate that is not finite throws NonFiniteOutput.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvtmatch {

struct SvgPoint {
  double x = 0.0;
  double y = 0.0;
};

enum class SvgAnchor { kStart, kMiddle, kEnd };

// Extra attributes of an element, name and value; values are escaped.
using SvgAttributes = std::vector<std::pair<std::string_view, std::string>>;

class SvgDocument {
 public:
  // Starts the document: the XML declaration and the root element of the
  // given size, with a white background.
  SvgDocument(double width, double height);

  void Title(std::string_view text);
  void StyleSheet(std::string_view css);
  // A clip rectangle that later elements may name as clip-path="url(#id)".
  void ClipRect(std::string_view id, double x, double y, double width, double height);

  void OpenGroup(const SvgAttributes& attributes);
  void CloseGroup();

  void Line(double x1, double y1, double x2, double y2, std::string_view css_class);
  void Rect(double x, double y, double width, double height, std::string_view css_class);
  void Circle(double cx, double cy, double r, std::string_view css_class);
  void Polyline(std::span<const SvgPoint> points, std::string_view css_class,
                const SvgAttributes& attributes = {});
  void Polygon(std::span<const SvgPoint> points, std::string_view css_class,
               const SvgAttributes& attributes = {});
  // Text whose baseline starts, is centred or ends at (x, y), turned by
  // rotate degrees about that point (negative turns it to read upwards).
  void Text(double x, double y, std::string_view text, SvgAnchor anchor, std::string_view css_class,
            double rotate = 0.0);

  // Closes the open groups and the root element and returns the document.
  std::string Finish();

 private:
  void Points(std::span<const SvgPoint> points);

  std::string text_;
  int open_groups_ = 0;
};

// Text with &, <, >, " and ' replaced by their XML entities, after control
// characters and bytes that are not UTF-8 are replaced (PrintableText): the
// document is well-formed XML whatever the titles hold.
std::string SvgEscape(std::string_view text);

}  // namespace rvtmatch
