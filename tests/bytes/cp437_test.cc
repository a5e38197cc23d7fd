/*
 * Pins down the conversions between code page 437 bytes, Unicode characters and UTF-8 text in both
 * directions. Round trips show that the directions agree with each other, and written-out glyphs
 * show that they agree with the code page, which a consistent mistake in both directions would
 * otherwise slip past. The last test covers input that has no result.
 */
#include "bytes/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merv {
namespace {

TEST(Cp437, EveryByteButZeroRoundTripsThroughItsGlyph) {
  // Starts at 1 because byte 0 is the exception: it shows as a blank, and a blank converts back to
  // 20h.
  for (int value = 1; value < 256; ++value) {
    SCOPED_TRACE(value);
    auto byte = static_cast<std::uint8_t>(value);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), byte);
    EXPECT_EQ(utf8ToCp437(cp437GlyphUtf8(byte)), std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp437, ByteZeroShowsAsABlankAndNulComesBackAsZero) {
  EXPECT_EQ(cp437GlyphUtf8(0), " ");
  // The length is given because a plain "\0" literal would make an empty std::string and test
  // nothing.
  EXPECT_EQ(utf8ToCp437(std::string(1, '\0')), std::string(1, '\0'));
}

TEST(Cp437, TheBoxBytesShowAsTheFrameLines) {
  struct Case {
    std::uint8_t byte;
    std::string glyph;
  };
  const std::vector<Case> cases = {
      {0xB3, "│"}, {0xC4, "─"}, {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437GlyphUtf8(c.byte), c.glyph);
  }
}

TEST(Cp437, TheWholeCodePageShowsAsItsGlyphs) {
  std::string every;
  for (int value = 0; value < 256; ++value) every += static_cast<char>(value);
  // The glyphs stand 32 to a row, so row and column give the byte. Bytes 00h and 20h both show as
  // a blank, while FFh is the no-break space, written as an escape because it looks the same.
  EXPECT_EQ(cp437ToUtf8(every),
      " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
      " !\"#$%&'()*+,-./0123456789:;<=>?"
      "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
      "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
      "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
      "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

TEST(Cp437, ControlCharactersAndAsciiStandForTheirOwnByte) {
  // Control characters keep their own byte although those bytes also have glyphs: both U+000D and
  // ♪ convert to 0Dh. Two characters may therefore share one byte.
  for (char32_t c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(unicodeToCp437(c), static_cast<std::uint8_t>(c));
  }
}

TEST(Cp437, TextConvertsBothWays) {
  std::string bytes = "\xDA\xC4\xBF A\x81\x0D\xFF";
  std::string utf8 = "┌─┐ Aü♪\u00A0";
  EXPECT_EQ(cp437ToUtf8(bytes), utf8);
  EXPECT_EQ(utf8ToCp437(utf8), bytes);
  EXPECT_EQ(utf8ToCp437(""), "");
}

TEST(Cp437, MalformedUtf8OrACharacterWithoutAFormGivesNothing) {
  struct Case {
    const char* what;
    std::string utf8;
  };
  // "\xC3" "A" is split in two because A is a hex digit and would otherwise be read as part of the
  // escape.
  const std::vector<Case> cases = {
      {"lone continuation byte", "A\x80"},
      {"truncated two-byte character", "A\xC3"},
      {"truncated three-byte character", "\xE2\x94"},
      {"continuation byte missing", "\xC3" "A"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
      {"byte FF", "\xFF"},
      {"euro sign", "€"},
      {"emoji", "😀"},
      {"letter outside the code page", "ł"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One bad character voids the whole text: the valid "A" in front of a lone continuation byte
    // is not returned either.
    EXPECT_EQ(utf8ToCp437(c.utf8), std::nullopt);
    // Characters without a code-page-437 form are still well-formed UTF-8.
    bool wellFormed = c.utf8 == "€" || c.utf8 == "😀" || c.utf8 == "ł";
    // Tells the two causes apart: the decoder accepts €, 😀 and ł, so only the code page lacks
    // them, while the other cases already fail as UTF-8.
    EXPECT_EQ(utf8ToUnicode(c.utf8).has_value(), wellFormed);
  }
  EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
  // 0x110000 is the first value past the Unicode range, handed over directly as a number.
  EXPECT_EQ(unicodeToCp437(0x110000), std::nullopt);
}

}  // namespace
}  // namespace merv
