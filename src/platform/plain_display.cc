/*
 * Collects drawn text as UTF-8 until flush passes it to the sink.
 */
#include "platform/plain_display.h"

#include "platform/cp437.h"

namespace merv {

void PlainDisplay::clear() {
  if (started_) out_ += '\f';
  started_ = true;
}

void PlainDisplay::showGlyph(std::uint8_t byte) {
  started_ = true;
  out_ += cp437GlyphUtf8(byte);
}

void PlainDisplay::flush() {
  if (!sink_ || out_.empty()) return;
  sink_(out_);
  // Not reached when the sink throws, so the text then stays held.
  out_.clear();
}

}  // namespace merv
