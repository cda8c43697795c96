#include "lsp/position_map.h"

#include <gtest/gtest.h>

#include <string>

namespace zemc {
namespace {

constexpr PositionEncoding kUtf16 = PositionEncoding::kUtf16;
constexpr PositionEncoding kUtf8 = PositionEncoding::kUtf8;
constexpr PositionEncoding kUtf32 = PositionEncoding::kUtf32;

// "扣款" is two characters of three UTF-8 bytes, two GBK bytes and one
// UTF-16 unit each; "𝄞" is outside GBK and takes two UTF-16 units.
TEST(PositionMap, PlacesAnElementAfterChineseTextInEveryEncoding) {
  const std::string text = "<a>\n<Desp>扣款</Desp><Node>\r\n<b/>";
  const PositionMap map(text);
  // In GBK: "<a>\n" 4, "<Desp>" 6, 扣款 4, "</Desp>" 7: <Node> at 21.
  const uint32_t node = 4 + 6 + 4 + 7;
  const struct {
    PositionEncoding encoding;
    uint32_t character;
  } cases[] = {{kUtf16, 15}, {kUtf8, 19}, {kUtf32, 15}};
  for (const auto& each : cases) {
    const LspPosition at = map.PositionOf(node, each.encoding);
    EXPECT_EQ(1u, at.line);
    EXPECT_EQ(each.character, at.character);
    EXPECT_EQ(node, map.GbkOffsetOf(at, each.encoding));
  }
  // CR LF is one LF in the GBK text and one line end in the editor's.
  const uint32_t b = node + 6 + 1;
  EXPECT_EQ(2u, map.PositionOf(b, kUtf16).line);
  EXPECT_EQ(0u, map.PositionOf(b, kUtf16).character);
  EXPECT_EQ(b, map.GbkOffsetOf({2, 0}, kUtf16));
}

TEST(PositionMap, PlacesPastTheTextOrALineAreClamped) {
  const std::string text = "ab\n𝄞c";
  const PositionMap map(text);
  EXPECT_EQ(2u, map.GbkOffsetOf({0, 99}, kUtf16));
  EXPECT_EQ(map.gbkLength(), map.GbkOffsetOf({9, 0}, kUtf16));
  EXPECT_EQ(3u, map.PositionOf(map.gbkLength(), kUtf16).character);
  EXPECT_EQ(2u, map.PositionOf(map.gbkLength(), kUtf32).character);
  EXPECT_EQ(text.size(), map.TextOffsetOf({1, 3}, kUtf16));
  // Half of a surrogate pair ends up after the character, never inside.
  EXPECT_EQ(3u + 4u, map.TextOffsetOf({1, 1}, kUtf16));
}

TEST(PositionMap, TheTextEndsAtControlZ) {
  const std::string text = "ab\x1A" "cd\nef";
  const PositionMap map(text);
  EXPECT_EQ(2u, map.gbkLength());
  EXPECT_EQ(2u, map.GbkOffsetOf({1, 1}, kUtf16));
}

}  // namespace
}  // namespace zemc
