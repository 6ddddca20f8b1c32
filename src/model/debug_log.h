#pragma once
// Text for the developer's eyes: the console window once it exists, else
// standard error. Never an alert.
void debug_log(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Where debug text goes instead; tests capture it.
using DebugSink = void (*)(const char *line);
extern DebugSink debug_sink;
