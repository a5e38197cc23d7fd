#include "numbers/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace merv {

namespace {

constexpr unsigned kSixteenBits = 0xFFFF;
constexpr unsigned kSignBit = 0x8000;
constexpr long long kExponentCeiling = 100000;  // far past any exponent a real can have
// A value of 0.d x 10^e with e above this is beyond single precision for every d.
constexpr long long kLargestDecimalExponent = 39;
// With e below this the value is 0 in double precision for every d.
constexpr long long kSmallestDecimalExponent = -400;

// Walks the text, passing over the skipped characters; `consumed` ends after the last
// character taken, so skipped characters behind the number are not counted.
class NumberCursor {
 public:
  NumberCursor(std::string_view text, bool (*skip)(char)) : text_(text), skip_(skip) {}

  // The next character that is not passed over, or 0 at the end of the text.
  char peek() {
    while (pos_ < text_.size() && skip_(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  // Takes the character that peek() gave.
  void take() { consumed_ = ++pos_; }
  // Takes the next character when it is one of `characters`.
  bool takeAnyOf(std::string_view characters) {
    char c = peek();
    if (c == '\0' || characters.find(c) == std::string_view::npos) return false;
    take();
    return true;
  }
  std::size_t consumed() const { return consumed_; }

 private:
  std::string_view text_;
  bool (*skip_)(char);
  std::size_t pos_ = 0;
  std::size_t consumed_ = 0;
};

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit in the given base, or -1.
int digitValue(char c, unsigned base) {
  int value = -1;
  if (isDecimalDigit(c)) value = c - '0';
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The digits after &H, &O or &, as a 16-bit two's-complement value.
ScannedNumber scanRadixDigits(NumberCursor& cursor, unsigned base) {
  ScannedNumber number;
  unsigned value = 0;
  for (int digit = digitValue(cursor.peek(), base); digit >= 0;
       digit = digitValue(cursor.peek(), base)) {
    cursor.take();
    value = value * base + static_cast<unsigned>(digit);
    if (value > kSixteenBits) {
      number.outOfRange = true;
      value &= kSixteenBits;  // keeps the arithmetic bounded; the value is not used
    }
  }
  if (!number.outOfRange) {
    number.value = (value & kSignBit) ? static_cast<double>(value) - (kSixteenBits + 1.0)
                                      : static_cast<double>(value);
  }
  number.consumed = cursor.consumed();
  return number;
}

ScannedNumber scanRadix(NumberCursor& cursor) {
  if (cursor.takeAnyOf("Hh")) return scanRadixDigits(cursor, 16);
  cursor.takeAnyOf("Oo");
  return scanRadixDigits(cursor, 8);
}

std::string takeDigits(NumberCursor& cursor) {
  std::string digits;
  while (isDecimalDigit(cursor.peek())) {
    digits += cursor.peek();
    cursor.take();
  }
  return digits;
}

// The exponent after E or D, saturated far beyond any real's range.
long long scanExponent(NumberCursor& cursor) {
  bool negative = cursor.peek() == '-';
  cursor.takeAnyOf("+-");
  long long exponent = 0;
  for (char d : takeDigits(cursor)) {
    exponent = std::min(exponent * 10 + (d - '0'), kExponentCeiling);
  }
  return negative ? -exponent : exponent;
}

// The value of the digits `integer` "." `fraction` times ten to `exponent`.
ScannedNumber decimalValue(const std::string& integer, const std::string& fraction,
                           long long exponent) {
  ScannedNumber number;
  std::string digits = integer + fraction;
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return number;
  long long decimalExponent = static_cast<long long>(integer.size() - first) + exponent;
  if (decimalExponent > kLargestDecimalExponent) {
    number.outOfRange = true;
    return number;
  }
  if (decimalExponent < kSmallestDecimalExponent) return number;
  std::string normalised = "0." + digits.substr(first) + "e" + std::to_string(decimalExponent);
  double value = 0;
  auto result = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  if (result.ec == std::errc::result_out_of_range) return number;  // only underflow is left
  number.value = value;
  number.outOfRange = std::fabs(value) > FLT_MAX;
  return number;
}

ScannedNumber scanDecimal(NumberCursor& cursor) {
  bool negative = cursor.peek() == '-';
  cursor.takeAnyOf("+-");
  std::string integer = takeDigits(cursor);
  std::string fraction;
  if (cursor.takeAnyOf(".")) fraction = takeDigits(cursor);
  long long exponent = 0;
  if (!(integer + fraction).empty()) {
    if (cursor.takeAnyOf("EeDd")) exponent = scanExponent(cursor);
    cursor.takeAnyOf("%!#");
  }
  ScannedNumber number = decimalValue(integer, fraction, exponent);
  if (negative) number.value = -number.value;
  number.consumed = cursor.consumed();
  return number;
}

}  // namespace

ScannedNumber scanNumber(std::string_view text, bool (*skip)(char)) {
  NumberCursor cursor(text, skip);
  if (cursor.takeAnyOf("&")) return scanRadix(cursor);
  return scanDecimal(cursor);
}

}  // namespace merv
