/*
 * Builds an SVG document by appending to one string, text_, in the order of the calls, which is
 * also the painting order: later elements cover earlier ones. The constructor writes the header
 * and leaves the root element open, the drawing methods append their elements, and Finish closes
 * what is open and hands the string over. Texts and attribute values pass through SvgEscape and
 * coordinates through AppendNumber, so escaping and the check for finite values sit in one place
 * each. open_groups_ holds the nesting depth that CloseGroup and Finish rely on.
 */
#include "output/svg.h"

#include <cmath>
#include <cstdio>

#include "textio/outfile.h"
#include "textio/printable.h"

namespace rvtmatch {
namespace {

// Two decimals are a hundredth of a pixel: finer than any screen shows. A
// coordinate that is not finite would make the document unreadable.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    throw NonFiniteOutput("the plot (a coordinate)");
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  out += buffer;
}

// The leading blank lets calls follow a tag name or one another directly. Only the value is
// escaped; the name is written as given and must be a valid XML name.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += SvgEscape(value);
  out += '"';
}

void AppendNumberAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendNumber(out, value);
  out += '"';
}

void AppendAttributes(std::string& out, const SvgAttributes& attributes) {
  for (const auto& [name, value] : attributes) AppendAttribute(out, name, value);
}

const char* AnchorName(SvgAnchor anchor) {
  switch (anchor) {
    case SvgAnchor::kMiddle:
      return "middle";
    case SvgAnchor::kEnd:
      return "end";
    // kStart leaves the switch for the shared return, so the function has a result on every path.
    case SvgAnchor::kStart:
      break;
  }
  return "start";
}

}  // namespace

std::string SvgEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the cleaned text, so the & of an inserted entity is not escaped a second time.
  for (const char c : PrintableText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

SvgDocument::SvgDocument(double width, double height) {
  text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  AppendNumberAttribute(text_, "width", width);
  AppendNumberAttribute(text_, "height", height);
  // The view box has the same size as the document, which makes one user unit one pixel.
  text_ += " viewBox=\"0 0 ";
  AppendNumber(text_, width);
  text_ += ' ';
  AppendNumber(text_, height);
  text_ += "\">\n";
  // Written first so that it lies under everything drawn later.
  text_ += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

void SvgDocument::Title(std::string_view text) {
  text_ += "<title>" + SvgEscape(text) + "</title>\n";
}

// An XML reader turns the entities back before the CSS is parsed, so a selector with > keeps its
// meaning.
void SvgDocument::StyleSheet(std::string_view css) {
  // Character data of a style element must not hold '<' or '&' unescaped.
  text_ += "<style>" + SvgEscape(css) + "</style>\n";
}

void SvgDocument::ClipRect(std::string_view id, double x, double y, double width, double height) {
  text_ += "<clipPath";
  AppendAttribute(text_, "id", id);
  text_ += "><rect";
  AppendNumberAttribute(text_, "x", x);
  AppendNumberAttribute(text_, "y", y);
  AppendNumberAttribute(text_, "width", width);
  AppendNumberAttribute(text_, "height", height);
  text_ += "/></clipPath>\n";
}

void SvgDocument::OpenGroup(const SvgAttributes& attributes) {
  text_ += "<g";
  AppendAttributes(text_, attributes);
  text_ += ">\n";
  ++open_groups_;
}

void SvgDocument::CloseGroup() {
  // A surplus call is ignored; a closing tag without its group would break the document.
  if (open_groups_ == 0) return;
  text_ += "</g>\n";
  --open_groups_;
}

void SvgDocument::Line(double x1, double y1, double x2, double y2, std::string_view css_class) {
  text_ += "<line";
  AppendNumberAttribute(text_, "x1", x1);
  AppendNumberAttribute(text_, "y1", y1);
  AppendNumberAttribute(text_, "x2", x2);
  AppendNumberAttribute(text_, "y2", y2);
  AppendAttribute(text_, "class", css_class);
  text_ += "/>\n";
}

void SvgDocument::Rect(double x, double y, double width, double height,
                       std::string_view css_class) {
  text_ += "<rect";
  AppendNumberAttribute(text_, "x", x);
  AppendNumberAttribute(text_, "y", y);
  AppendNumberAttribute(text_, "width", width);
  AppendNumberAttribute(text_, "height", height);
  AppendAttribute(text_, "class", css_class);
  text_ += "/>\n";
}

void SvgDocument::Circle(double cx, double cy, double r, std::string_view css_class) {
  text_ += "<circle";
  AppendNumberAttribute(text_, "cx", cx);
  AppendNumberAttribute(text_, "cy", cy);
  AppendNumberAttribute(text_, "r", r);
  AppendAttribute(text_, "class", css_class);
  text_ += "/>\n";
}

// Adds an attribute, not an element, so it must run between the tag name and the end of the tag.
// The points (1, 2) and (3.5, 4) give points="1.00,2.00 3.50,4.00"; no points give an empty value.
void SvgDocument::Points(std::span<const SvgPoint> points) {
  text_ += " points=\"";
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k > 0) text_ += ' ';
    AppendNumber(text_, points[k].x);
    text_ += ',';
    AppendNumber(text_, points[k].y);
  }
  text_ += '"';
}

void SvgDocument::Polyline(std::span<const SvgPoint> points, std::string_view css_class,
                           const SvgAttributes& attributes) {
  text_ += "<polyline";
  AppendAttribute(text_, "class", css_class);
  AppendAttributes(text_, attributes);
  Points(points);
  text_ += "/>\n";
}

void SvgDocument::Polygon(std::span<const SvgPoint> points, std::string_view css_class,
                          const SvgAttributes& attributes) {
  text_ += "<polygon";
  AppendAttribute(text_, "class", css_class);
  AppendAttributes(text_, attributes);
  Points(points);
  text_ += "/>\n";
}

void SvgDocument::Text(double x, double y, std::string_view text, SvgAnchor anchor,
                       std::string_view css_class, double rotate) {
  text_ += "<text";
  AppendNumberAttribute(text_, "x", x);
  AppendNumberAttribute(text_, "y", y);
  AppendAttribute(text_, "text-anchor", AnchorName(anchor));
  AppendAttribute(text_, "class", css_class);
  // The centre is written with the angle, since SVG otherwise turns about the origin: -90 at (20,
  // 150) gives rotate(-90.00 20.00 150.00).
  if (rotate != 0.0) {
    text_ += " transform=\"rotate(";
    AppendNumber(text_, rotate);
    text_ += ' ';
    AppendNumber(text_, x);
    text_ += ' ';
    AppendNumber(text_, y);
    text_ += ")\"";
  }
  text_ += '>';
  text_ += SvgEscape(text);
  text_ += "</text>\n";
}

// Moves the text out, so this must be the last call on the document.
std::string SvgDocument::Finish() {
  while (open_groups_ > 0) CloseGroup();
  text_ += "</svg>\n";
  return std::move(text_);
}

}  // namespace rvtmatch
