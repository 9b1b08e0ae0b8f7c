// A strict reader of XML documents for the tests of the SVG output: it
// accepts only well-formed XML (one root element, matching end tags, quoted
// attribute values without '<', no repeated attribute, only the five
// predefined and numeric entities) and gives back the element tree with
// entities decoded. It knows nothing of SVG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rvtmatch::testing {

// An element owns its children by value, so copying one copies the whole subtree. Pointers into a
// tree, as Attribute and CollectElements give, hold only while that tree lives and is not changed.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;
  // The pieces around child elements are run together: <t>a<b/>c</t> gives "ac", and where the
  // child stood is lost.
  std::string text;  // character data directly inside, decoded

  // Null means absent, which differs from an attribute with an empty value. The parser uses this
  // to find repeated attributes.
  const std::string* Attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes) {
      if (k == key) return &v;
    }
    return nullptr;
  }
};

// A recursive descent parser over a single position, at_. A parsing method starts with at_ on its
// construct and leaves it just behind; when one fails, its caller returns at once, so at_ is not
// used again until Parse resets it. Parse resets the error too, so one reader can read several
// documents.
class XmlReader {
 public:
  // The root element, or nullopt with error() saying what and where.
  std::optional<XmlElement> Parse(std::string_view doc) {
    s_ = doc;
    at_ = 0;
    error_.clear();
    // Tested before blanks are skipped, so a declaration is accepted only at the very start of the
    // document.
    if (Peek("<?xml")) {
      const size_t end = s_.find("?>", at_);
      if (end == std::string_view::npos) return Fail("unterminated XML declaration");
      at_ = end + 2;
    }
    if (!SkipMisc()) return std::nullopt;
    if (!Peek("<")) return Fail("no root element");
    XmlElement root;
    if (!Element(root)) return std::nullopt;
    if (!SkipMisc()) return std::nullopt;
    // Comments and blanks may follow the root, but a second root or loose text is refused here.
    if (at_ != s_.size()) return Fail("content after the root element");
    return root;
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first error, which is the one nearest to the cause. Parse returns the nullopt
  // directly; the bool methods write "return Fail(...), false", where the comma operator drops it
  // and yields false.
  std::nullopt_t Fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at offset " + std::to_string(at_);
    return std::nullopt;
  }
  // Near the end substr gives a shorter piece, which compares unequal, so no separate length check
  // is needed. at_ must not pass s_.size(), or substr throws.
  bool Peek(std::string_view what) const { return s_.substr(at_, what.size()) == what; }
  void SkipSpace() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) {
      ++at_;
    }
  }
  // Blanks and comments between the declaration, the root and the end.
  bool SkipMisc() {
    for (;;) {
      SkipSpace();
      if (!Peek("<!--")) return true;
      if (!Comment()) return false;
    }
  }
  bool Comment() {
    // The search starts after the four characters of "<!--", so that the dashes of the opening
    // cannot serve as the end as well.
    const size_t end = s_.find("-->", at_ + 4);
    if (end == std::string_view::npos) return Fail("unterminated comment"), false;
    at_ = end + 3;
    return true;
  }
  static bool NameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  }
  static bool NameChar(char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  bool Name(std::string& name) {
    if (at_ >= s_.size() || !NameStart(s_[at_])) return Fail("a name expected"), false;
    const size_t start = at_;
    while (at_ < s_.size() && NameChar(s_[at_])) ++at_;
    name = std::string(s_.substr(start, at_ - start));
    return true;
  }
  // Values below 0x80 take one byte, below 0x800 two, below 0x10000 three, and larger ones four.
  // Each byte after the first carries six bits under the mark 0x80: U+2070 becomes E2 81 B0.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // An entity reference at at_ ('&'), decoded onto out.
  bool Entity(std::string& out) {
    const size_t end = s_.find(';', at_);
    if (end == std::string_view::npos) return Fail("unterminated entity"), false;
    const std::string_view name = s_.substr(at_ + 1, end - at_ - 1);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, c] : kNamed) {
      if (name == n) {
        out += c;
        at_ = end + 1;
        return true;
      }
    }
    if (name.size() >= 2 && name[0] == '#') {
      // A lower-case x marks hexadecimal; with "&#X41;" the X is taken for a decimal digit and
      // refused.
      const bool hex = name[1] == 'x';
      const std::string digits(name.substr(hex ? 2 : 1));
      // Checked before std::stoul, which would accept a sign or leading blanks and throws on an
      // empty text.
      if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF"
                                                         : "0123456789") != std::string::npos) {
        return Fail("bad character reference"), false;
      }
      AppendUtf8(out, static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
      at_ = end + 1;
      return true;
    }
    return Fail("unknown entity &" + std::string(name) + ";"), false;
  }
  bool AttributeValue(std::string& value) {
    if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) {
      return Fail("attribute value not quoted"), false;
    }
    // The value ends at the same kind of quote that opened it, so the other kind may stand inside.
    const char quote = s_[at_++];
    while (at_ < s_.size() && s_[at_] != quote) {
      if (s_[at_] == '<') return Fail("'<' in an attribute value"), false;
      if (s_[at_] == '&') {
        // Entity moves at_ past the ';' itself, so there is no step here.
        if (!Entity(value)) return false;
      } else {
        value += s_[at_++];
      }
    }
    if (at_ >= s_.size()) return Fail("unterminated attribute value"), false;
    ++at_;
    return true;
  }
  // Attributes up to '>' or '/>'; empty is set for '/>'.
  bool Attributes(XmlElement& e, bool& empty) {
    for (;;) {
      // Shows whether a blank was passed. The tag ends are tested first, so a="1"/> is fine, while
      // a="1"b="2" is refused.
      const size_t before = at_;
      SkipSpace();
      if (Peek("/>")) {
        at_ += 2;
        empty = true;
        return true;
      }
      if (Peek(">")) {
        ++at_;
        empty = false;
        return true;
      }
      if (at_ == before) return Fail("blank expected before an attribute"), false;
      std::string key, value;
      if (!Name(key)) return false;
      SkipSpace();
      if (!Peek("=")) return Fail("'=' expected"), false;
      ++at_;
      SkipSpace();
      if (!AttributeValue(value)) return false;
      // Must come before the move below, which empties key.
      if (e.Attribute(key) != nullptr) return Fail("repeated attribute " + key), false;
      e.attributes.emplace_back(std::move(key), std::move(value));
    }
  }
  bool Content(XmlElement& e) {
    for (;;) {
      if (at_ >= s_.size()) return Fail("unterminated element <" + e.name + ">"), false;
      // The order of these tests matters: "</", "<!--" and "<![CDATA[" all begin with '<' and
      // would otherwise be taken for a child element.
      if (Peek("</")) {
        at_ += 2;
        std::string name;
        if (!Name(name)) return false;
        // An end tag is compared with the innermost open element, so <svg><g></svg> fails while g
        // is being read.
        if (name != e.name) return Fail("</" + name + "> closes <" + e.name + ">"), false;
        SkipSpace();
        if (!Peek(">")) return Fail("'>' expected"), false;
        ++at_;
        return true;
      }
      if (Peek("<!--")) {
        if (!Comment()) return false;
      } else if (Peek("<![CDATA[")) {
        const size_t end = s_.find("]]>", at_);
        if (end == std::string_view::npos) return Fail("unterminated CDATA"), false;
        // 9 is the length of "<![CDATA[". The section is copied as it stands, without decoding
        // entities.
        e.text += s_.substr(at_ + 9, end - at_ - 9);
        at_ = end + 3;
      } else if (Peek("<")) {
        // The child is added first and filled in place. Its parsing adds only to its own vectors,
        // so the reference from back() stays valid meanwhile.
        e.children.emplace_back();
        if (!Element(e.children.back())) return false;
      } else if (Peek("&")) {
        if (!Entity(e.text)) return false;
      } else {
        if (Peek("]]>")) return Fail("']]>' in text"), false;
        e.text += s_[at_++];
      }
    }
  }
  bool Element(XmlElement& e) {
    // The callers have already seen the '<', so it is passed without a check.
    ++at_;  // '<'
    if (!Name(e.name)) return false;
    bool empty = false;
    if (!Attributes(e, empty)) return false;
    return empty || Content(e);
  }

  // A view, not a copy: the document must outlive the call of Parse. The tree it returns holds
  // strings of its own.
  std::string_view s_;
  size_t at_ = 0;
  std::string error_;
};

// Every element below (and including) e that satisfies pred, depth first.
template <typename Pred>
void CollectElements(const XmlElement& e, Pred pred, std::vector<const XmlElement*>& out) {
  // The parent is added before its children, so the result is in document order. The pointers lead
  // into the tree of e, which must outlive out.
  if (pred(e)) out.push_back(&e);
  for (const XmlElement& c : e.children) CollectElements(c, pred, out);
}

// Number of "x,y" pairs in a points attribute.
inline size_t PointCount(const XmlElement& e) {
  // Counts runs of characters between spaces, so repeated spaces add nothing: "1.00,2.00
  // 3.25,4.50" gives 2. Commas are not checked. A missing attribute and an empty one both give 0.
  const std::string* points = e.Attribute("points");
  if (points == nullptr) return 0;
  size_t n = 0;
  bool in_pair = false;
  for (const char c : *points) {
    if (c == ' ') {
      in_pair = false;
    } else if (!in_pair) {
      in_pair = true;
      ++n;
    }
  }
  return n;
}

}  // namespace rvtmatch::testing
