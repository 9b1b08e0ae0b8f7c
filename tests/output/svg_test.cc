/*
 * Checks the SVG writer by parsing what it writes and comparing the element tree with what was put
 * in. XmlReader decodes entities, so a text that reads back unchanged was escaped exactly once.
 * The reader is tested here as well, with documents it must refuse and one it must accept, because
 * the writer tests rest on its verdict.
 */
#include "output/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/xml_check.h"

namespace rvtmatch {
namespace {

using testing::PointCount;
using testing::XmlReader;

TEST(SvgEscape, ReplacesTheFiveMarkupCharactersAndNothingElse) {
  // An ampersand made by the escaping must not be escaped again: '<' gives &lt; and not &amp;lt;.
  EXPECT_EQ(SvgEscape(R"(a&b<c>d"e'f g)"), "a&amp;b&lt;c&gt;d&quot;e&apos;f g");
  EXPECT_EQ(SvgEscape("M6.5 AT 25 KM (5 %)"), "M6.5 AT 25 KM (5 %)");
}

TEST(SvgDocument, WritesAWellFormedDocumentWhoseTextsReadBackAsGiven) {
  SvgDocument doc(300.0, 200.0);
  // Holds all five markup characters, and is used both as the title and as a label.
  const std::string title = "R&D <run> \"quoted\" 'single'";
  doc.Title(title);
  doc.StyleSheet("text{font-family:Arial}g>line{stroke:#000}");
  doc.ClipRect("clip", 10.0, 10.0, 100.0, 50.0);
  doc.OpenGroup({{"id", "panel-a"}, {"data-note", "a<b"}});
  doc.Line(0.0, 0.0, 10.0, 10.0, "grid");
  doc.OpenGroup({{"clip-path", "url(#clip)"}});
  const std::vector<SvgPoint> points = {{1.0, 2.0}, {3.25, 4.5}, {5.0, 6.125}};
  doc.Polyline(points, "curve rvt", {{"data-series", "rvt"}});
  doc.Text(5.0, 5.0, title, SvgAnchor::kEnd, "label", -90.0);
  const std::string text = doc.Finish();  // closes both groups

  XmlReader reader;
  const auto root = reader.Parse(text);
  // Stops the test here on a parse failure, since the lines below dereference root.
  ASSERT_TRUE(root.has_value()) << reader.error() << "\n" << text;
  EXPECT_EQ(root->name, "svg");
  EXPECT_EQ(*root->Attribute("viewBox"), "0 0 300.00 200.00");
  EXPECT_EQ(root->children[1].name, "title");
  EXPECT_EQ(root->children[1].text, title);
  EXPECT_EQ(root->children[2].text, "text{font-family:Arial}g>line{stroke:#000}");
  // The last child of the root is the outer group and its last child the clipped one, which shows
  // that the groups were nested and closed in the right order.
  const testing::XmlElement& group = root->children.back();
  EXPECT_EQ(*group.Attribute("data-note"), "a<b");
  const testing::XmlElement& clipped = group.children.back();
  const testing::XmlElement& line = clipped.children[0];
  // Coordinates have two decimals. 6.125 is exact in binary, so it is a true tie and goes to the
  // even digit, 6.12.
  EXPECT_EQ(*line.Attribute("points"), "1.00,2.00 3.25,4.50 5.00,6.12");
  EXPECT_EQ(PointCount(line), 3u);
  const testing::XmlElement& label = clipped.children[1];
  EXPECT_EQ(label.text, title);
  EXPECT_EQ(*label.Attribute("text-anchor"), "end");
  // The label turns about its own position (5, 5), not about the origin.
  EXPECT_EQ(*label.Attribute("transform"), "rotate(-90.00 5.00 5.00)");
}

TEST(SvgDocument, CloseGroupWithoutAnOpenGroupWritesNothing) {
  SvgDocument doc(10.0, 10.0);
  doc.CloseGroup();
  const std::string text = doc.Finish();
  EXPECT_EQ(text.find("</g>"), std::string::npos);
  EXPECT_TRUE(XmlReader().Parse(text).has_value());
}

// The reader the plot tests rely on must refuse what is not XML.
TEST(XmlReader, RefusesDocumentsThatAreNotWellFormed) {
  // Each entry breaks one rule, so an entry that is accepted points to the check that failed.
  const char* const bad[] = {
      "<svg><g></svg>",          // unclosed group
      "<svg a=\"1\" a=\"2\"/>",  // repeated attribute
      "<svg a=1/>",              // unquoted value
      "<svg>R&D</svg>",          // bare ampersand
      "<svg><t>a<b</t></svg>",   // bare '<'
      "<svg/><svg/>",            // two roots
      "<svg a=\"<\"/>",          // '<' in a value
      "<svg>&nbsp;</svg>",       // entity XML does not define
  };
  for (const char* doc : bad) {
    EXPECT_FALSE(XmlReader().Parse(doc).has_value()) << doc;
  }
  // The counterpart: a declaration, a comment before the root, single quotes and a hexadecimal
  // character reference are all allowed.
  EXPECT_TRUE(XmlReader().Parse("<?xml version=\"1.0\"?>\n<!-- c --><svg a='&#x2070;'/>\n"));
}

}  // namespace
}  // namespace rvtmatch
