// Leaks are reported as in the tests, but not the caches the platform
// libraries keep for the life of the process: without this every libFuzzer
// job ends in the font library's leak and is counted as a crash. The
// sanitizer runtimes look these up by name.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libdbus\nleak:libglib\n";
}
