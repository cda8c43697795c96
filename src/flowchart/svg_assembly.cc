/*
 * Edits SVG as one flat string: a scanner reports one tag at a time as byte offsets, and the
 * callers copy the stretches between those offsets into a new string. No tree is built, so where
 * an element ends is found by counting opening and closing tags. Composing either puts the
 * drawings in directly or leaves placeholder groups and sets the drawings aside; filling them in
 * later depends on the same placeholder text and on the drawings keeping their order. Filling and
 * title removal search for literal text instead of scanning tags.
 */
#include "flowchart/svg_assembly.h"

#include <cstdio>
#include <unordered_map>

namespace zemc {
namespace {

enum class TagKind {
  kOpen,
  kClose,
  kEmpty,  // <g/>
  kOther,  // a comment, a declaration, CDATA, a processing instruction
};

// Offsets into the scanned string, so a Tag means something only together with that same string.
// For kOther, `name` and `nameLength` stay 0.
struct Tag {
  size_t begin = 0;
  size_t end = 0;  // past its '>'
  TagKind kind = TagKind::kOther;
  size_t name = 0;  // where its name starts
  size_t nameLength = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the name starting at `at` ends.
size_t NameEnd(const std::string& svg, size_t at) {
  while (at < svg.size() && !IsSpace(svg[at]) && svg[at] != '/' &&
         svg[at] != '>' && svg[at] != '=') {
    ++at;
  }
  return at;
}

// The tag at or after `from`: false when there is none, or the text ends
// inside it. A '>' inside a quoted value does not end a tag.
bool NextTag(const std::string& svg, size_t from, Tag* tag) {
  const size_t begin = svg.find('<', from);
  if (begin == std::string::npos) return false;
  *tag = Tag();
  tag->begin = begin;
  // These two end only at their own terminator, so they go before the quote-aware scan: an
  // apostrophe in a comment would otherwise open a quote and hide the tags after it.
  for (const auto& [start, stop] :
       {std::pair<const char*, const char*>{"<!--", "-->"},
        {"<![CDATA[", "]]>"}}) {
    const std::string opening = start;
    if (svg.compare(begin, opening.size(), opening) != 0) continue;
    const size_t end = svg.find(stop, begin + opening.size());
    if (end == std::string::npos) return false;
    tag->end = end + std::string(stop).size();
    return true;
  }
  char quote = 0;
  size_t at = begin + 1;
  for (; at < svg.size(); ++at) {
    const char c = svg[at];
    if (quote != 0) {
      // Only the character that opened the value closes it: the apostrophe in "it's" does not.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (at == svg.size()) return false;
  tag->end = at + 1;
  const char first = begin + 1 < svg.size() ? svg[begin + 1] : '\0';
  if (first == '!' || first == '?') return true;
  const bool closing = first == '/';
  tag->name = begin + (closing ? 2 : 1);
  tag->nameLength = NameEnd(svg, tag->name) - tag->name;
  // `at` is on the '>', so the character before it tells <g/> from <g>. A closing tag is settled
  // first, by its leading slash.
  tag->kind = closing              ? TagKind::kClose
              : svg[at - 1] == '/' ? TagKind::kEmpty
                                   : TagKind::kOpen;
  return true;
}

bool Named(const std::string& svg, const Tag& tag, const char* name) {
  // Compares the whole name, so "g" does not match a longer name that starts with g.
  return svg.compare(tag.name, tag.nameLength, name) == 0;
}

// The value of the attribute `name` of an opening tag, as written; ""
// without it.
std::string AttributeOf(const std::string& svg, const Tag& tag,
                        const std::string& name) {
  size_t at = tag.name + tag.nameLength;
  while (at < tag.end) {
    while (at < tag.end && IsSpace(svg[at])) ++at;
    const size_t start = at;
    at = NameEnd(svg, at);
    if (at == start) return "";  // at "/>" or ">"
    const size_t length = at - start;
    while (at < tag.end && IsSpace(svg[at])) ++at;
    // An attribute without a value: `at` is already at the next name, so the loop goes on from
    // there.
    if (svg[at] != '=') continue;
    ++at;
    while (at < tag.end && IsSpace(svg[at])) ++at;
    const char quote = svg[at];
    if (quote != '"' && quote != '\'') return "";
    const size_t close = svg.find(quote, at + 1);
    if (close == std::string::npos || close >= tag.end) return "";
    // Compared only at a name position, after the value has been delimited, so text such as id=
    // inside another attribute's value is never taken for the attribute.
    if (svg.compare(start, length, name) == 0) {
      return svg.substr(at + 1, close - at - 1);
    }
    at = close + 1;
  }
  return "";
}

// Past the tag that closes the element `open` opens; npos when the text
// ends first.
size_t ElementEnd(const std::string& svg, const Tag& open) {
  // The element itself counts as 1. Names are not compared, so the markup must be properly nested;
  // kEmpty and kOther leave the depth alone.
  size_t depth = 1;
  Tag tag;
  for (size_t at = open.end; NextTag(svg, at, &tag); at = tag.end) {
    if (tag.kind == TagKind::kOpen) ++depth;
    if (tag.kind == TagKind::kClose && --depth == 0) return tag.end;
  }
  return std::string::npos;
}

// The group whose id is `id`, from its opening tag to its closing one; ""
// when there is none.
std::string GroupElement(const std::string& svg, const std::string& id) {
  Tag tag;
  for (size_t at = 0; NextTag(svg, at, &tag); at = tag.end) {
    if (tag.kind != TagKind::kOpen || !Named(svg, tag, "g") ||
        AttributeOf(svg, tag, "id") != id) {
      continue;
    }
    const size_t end = ElementEnd(svg, tag);
    if (end == std::string::npos) return "";
    return svg.substr(tag.begin, end - tag.begin);
  }
  return "";
}

// Compose writes this text and FillWaiting searches for it byte for byte, final newline included,
// so both must build it here.
std::string Placeholder(const std::string& place) {
  return "<g id=\"" + place + "\" class=\"waiting\"></g>\n";
}

}  // namespace

Size SvgSize(const std::string& svg) {
  Size size;
  Tag tag;
  for (size_t at = 0; NextTag(svg, at, &tag); at = tag.end) {
    if (tag.kind == TagKind::kOther || !Named(svg, tag, "svg")) continue;
    double left = 0;
    double top = 0;
    // "0 0 20 30" gives width 20 and height 30. Without a viewBox the string is empty, nothing is
    // converted and both stay 0.
    std::sscanf(AttributeOf(svg, tag, "viewBox").c_str(), "%lf %lf %lf %lf",
                &left, &top, &size.width, &size.height);
    break;
  }
  return size;
}

std::string Compose(const std::string& trade, const std::vector<Inset>& insets,
                    std::vector<WaitingDrawing>* waiting) {
  std::unordered_map<std::string, size_t> insetOf;
  size_t room = trade.size();
  for (size_t i = 0; i < insets.size(); ++i) {
    // When two insets name the same frame, the later one wins.
    insetOf[insets[i].frame] = i;
    room += insets[i].svg.size();
  }
  std::string svg;
  svg.reserve(room);
  // Everything in `trade` before this offset is already in `svg`; the final append adds the rest,
  // which is the whole trade when no frame matched.
  size_t copied = 0;
  Tag tag;
  for (size_t at = 0; NextTag(trade, at, &tag); at = tag.end) {
    if (tag.kind != TagKind::kOpen || !Named(trade, tag, "g")) continue;
    const auto found = insetOf.find(AttributeOf(trade, tag, "id"));
    if (found == insetOf.end()) continue;
    size_t end = ElementEnd(trade, tag);
    if (end == std::string::npos) break;
    // The line break after the frame stays with it, so the inserted group starts on a line of its
    // own.
    if (end < trade.size() && trade[end] == '\n') ++end;
    svg.append(trade, copied, end - copied);
    copied = end;
    const Inset& inset = insets[found->second];
    char move[96];
    std::snprintf(move, sizeof move, "<g transform=\"translate(%.2f %.2f)\">\n",
                  inset.at.x, inset.at.y);
    std::string group =
        move + GroupElement(inset.svg, inset.drawing) + "\n</g>\n";
    // Resumes the scan after the whole frame, so groups nested in it are not looked up as frames.
    tag.end = end;
    if (waiting == nullptr) {
      svg += group;
      continue;
    }
    WaitingDrawing drawing{inset.frame + "__drawing", std::move(group)};
    svg += Placeholder(drawing.place);
    waiting->push_back(std::move(drawing));
  }
  svg.append(trade, copied, std::string::npos);
  return svg;
}

std::string FillWaiting(const std::string& svg,
                        const std::vector<WaitingDrawing>& waiting) {
  std::string out;
  size_t room = svg.size();
  for (const WaitingDrawing& drawing : waiting) room += drawing.group.size();
  out.reserve(room);
  size_t copied = 0;
  for (const WaitingDrawing& drawing : waiting) {
    const std::string place = Placeholder(drawing.place);
    // Searches onwards from the last place filled, so `waiting` must be in the order of the SVG. A
    // place not found leaves `copied` as it was, and later ones can still match.
    const size_t at = svg.find(place, copied);
    if (at == std::string::npos) continue;
    out.append(svg, copied, at - copied);
    out += drawing.group;
    copied = at + place.size();
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

std::string WithoutTitles(const std::string& svg) {
  std::string out;
  out.reserve(svg.size());
  size_t copied = 0;
  for (size_t at = svg.find("<title>"); at != std::string::npos;
       at = svg.find("<title>", copied)) {
    const size_t end = svg.find("</title>", at);
    if (end == std::string::npos) break;
    out.append(svg, copied, at - copied);
    // 8 is the length of "</title>". In "<g><title>t1_s1</title>\n<path/></g>" the closing tag
    // starts at 15, so `copied` becomes 23, then 24 past the line break.
    copied = end + 8;
    if (copied < svg.size() && svg[copied] == '\n') ++copied;
  }
  out.append(svg, copied, std::string::npos);
  return out;
}

}  // namespace zemc
