#pragma once
// How the toolbox layer tells the user about misuse of its services and
// failures of the platform: a message box whose text is the routine's name,
// "():", a line break and the explanation.

// Shows the formatted message with an OK button; caption NULL means "Vorn".
void OutputMsg(const char *caption, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Debug trace: kept and shown only while the layer's debug flag is set.
void Utility(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Where a message goes instead of a message box. Tests install one so that
// nothing blocks and the texts can be checked. Without a sink, a program on
// a platform without a screen (offscreen, minimal) writes to stderr.
using OutputMsgSink = void (*)(const char *caption, const char *text);
extern OutputMsgSink output_msg_sink;

// Set from the layer's start-up (the "debug" setting).
extern bool toolbox_debug;

// Whether a user could answer a message box (a real screen is present).
bool can_show_message_box();

// The letter of the "\tCtrl+" label at the end of a menu item's text (A to
// Z, else 0); out, when given, receives the text before the label, followed
// by "\tCtrl+" and letter when letter is nonzero. out holds 256 characters.
char MenuAcceleratorString(const char *label, char letter, char *out);
