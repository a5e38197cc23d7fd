/*
 * Draws glyphs as UTF-8; a clear writes a form feed unless it comes first, before any glyph.
 */
#include "platform/console/plain_display.h"

#include "bytes/cp437.h"

namespace merv {

void PlainDisplay::clear() {
  if (started_) draw('\f');
  started_ = true;
}

void PlainDisplay::showGlyph(std::uint8_t byte) {
  started_ = true;
  draw(cp437GlyphUtf8(byte));
}

}  // namespace merv
