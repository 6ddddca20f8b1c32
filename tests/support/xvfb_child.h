#pragma once
// Whole-program tests under a virtual X server: the test re-runs its own
// binary under xvfb-run with VORN_TEST_CHILD naming a child script. The
// test program's main runs that script instead of the tests: it starts the
// program on the bundled example with a timer that checks the screen,
// writes what it found into a folder and ends the process.
#include <QString>

#include <map>
#include <string>

// A child script, registered by name with VORN_CHILD_SCRIPT.
using ChildScript = void (*)();
struct ChildScriptRegistrar {
    ChildScriptRegistrar(const char *name, ChildScript script);
};
#define VORN_CHILD_SCRIPT(name)                                                                                     \
    static void name();                                                                                             \
    static const ChildScriptRegistrar name##_registrar(#name, name);                                                \
    static void name()

// Runs the child script VORN_TEST_CHILD names (from the test program's
// main); a script ends the process itself, so returning is a failure.
int run_child_script(const char *name);

// In the child, before the program starts: the music fonts from the source
// tree, reports and the toolbox's messages printed to the error output (a
// message box, such as a machine without MIDI input is shown at sign-in,
// would hold up the script), and a single-instance name of this process's
// own, prefix followed by the process id.
void prepare_child_program(const char *instance_prefix);

// In the child: starts the program on examples/example.vrn; the script's
// timer ends the process. Reaching the end means the program quit first.
void run_example_program();

// In the parent: runs the child script under xvfb-run on a 1280x1024
// screen with fresh settings, script_var set to value. The child's exit
// code (-1 when it crashed or xvfb-run is missing), its error output in
// *errors.
int run_child_under_xvfb(const char *child, const char *script_var, const QString &value, QString *errors);

// In the parent: the "key value" lines a child script wrote to path.
std::map<std::string, QString> read_child_results(const QString &path);
