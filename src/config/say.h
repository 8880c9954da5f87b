// config/say.h — the one way the core writes text: through a sink the active front end chooses.
#pragma once

// Everything the core prints goes to this sink: standard output unless the front end chose another.
extern void (*outputSink)(const char* text);
// Formats like printf and hands the text to the sink.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
