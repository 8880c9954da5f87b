// config/say.cpp — the one way the core writes text: through the sink the active front end chose.
#include <cstdarg>
#include <cstdio>
#include <string>
#include "config/say.h"

namespace {
void WriteToStdout(const char* text) { fputs(text, stdout); }
}  // namespace

void (*outputSink)(const char* text) = WriteToStdout;

void Say(const char* format, ...) {
  char buffer[1024];
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (length < int(sizeof(buffer))) {
    va_end(again);
    if (length >= 0) outputSink(buffer);
    return;
  }
  std::string text(size_t(length) + 1, '\0');
  vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  outputSink(text.c_str());
}
