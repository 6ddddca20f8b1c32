// Leaks are reported in a sanitizer build of the benchmarks as in the tests,
// but not the caches the platform libraries keep for the life of the
// process. The sanitizer runtimes look these up by name.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}
