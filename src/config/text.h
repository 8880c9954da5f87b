// config/text.h — reading numbers and words from command text, and showing received text back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The decimal number at the start of `text`: an optional sign, then digits up to the first other
// character, held within [min, max] however many digits there are. False when no digit follows the
// sign. `length`, when given, gets the characters read.
bool LeadingNumber(const char* text, int64_t min, int64_t max, int64_t& value, size_t* length = nullptr);
// A number after optional blanks and tabs, held within 32 bits; false when there are no digits.
bool ParseNumber(const char* text, int32_t& value);
// A whole word that is a decimal number, taken into [min, max] however many digits it has.
bool ClampedNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);

// White space as isspace knows it in the "C" locale.
constexpr const char* WhiteSpace = " \t\n\v\f\r";
// The first word of a line, words split on any of `separators`; empty when there is none.
std::string FirstWord(const std::string& line, const char* separators = WhiteSpace);

// The longest text shown back of what was received.
constexpr size_t EchoLength = 100;
// Received text as shown back: at most EchoLength characters, bytes that are no printable ASCII as '?'
// (a byte of a multi-byte character cut at the limit is no text either).
std::string Echo(const std::string& text);
