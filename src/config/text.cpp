// config/text.cpp — numbers and words read from command text, and the echo of received text.
#include "config/text.h"
#include <cctype>
#include <cstring>

// Parses clamped decimal numbers, picks words out of lines and makes received text printable.
// ParseNumber and ClampedNumber both rest on LeadingNumber: the first skips blanks and ignores
// what follows the digits, the second uses the reported length to refuse anything but a whole
// number. On failure the caller's value stays untouched.
bool LeadingNumber(const char* text, int64_t min, int64_t max, int64_t& value, size_t* length) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  // Past this the digits no longer change the clamped value: the count stops growing, and cannot overflow.
  constexpr int64_t Saturated = INT64_MAX / 10;
  // The largest v still multiplied is 922337203685477579, which gives at most 9223372036854775799,
  // just under INT64_MAX.
  int64_t v = 0;
  for (; isdigit(static_cast<unsigned char>(*p)); p++)
    if (v < Saturated) v = v * 10 + (*p - '0');
  if (negative) v = -v;
  value = v < min ? min : v > max ? max : v;
  if (length) *length = size_t(p - text);
  return true;
}

bool ParseNumber(const char* text, int32_t& value) {
  while (*text == ' ' || *text == '\t') text++;
  int64_t v;
  if (!LeadingNumber(text, INT32_MIN, INT32_MAX, v)) return false;
  value = int32_t(v);
  return true;
}

bool ClampedNumber(const std::string& text, int64_t min, int64_t max, int64_t& value) {
  size_t length = 0;
  int64_t v;
  if (!LeadingNumber(text.c_str(), min, max, v, &length) || length != text.size()) return false;
  value = v;
  return true;
}

std::string FirstWord(const std::string& line, const char* separators) {
  const size_t start = line.find_first_not_of(separators);
  if (start == std::string::npos) return "";
  const size_t end = line.find_first_of(separators, start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Echo(const std::string& text) {
  std::string shown = text.substr(0, EchoLength);
  // The casts matter where char is signed: bytes from 128 up would otherwise be negative.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 127) c = '?';
  return shown;
}
