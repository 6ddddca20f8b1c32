// The command line: what its first argument names, and that argument taken
// from the text a second start hands over.
#include "shell/startup.h"
#include "shell/settings_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Case matters: ".Ini" is a document name like any other.
bool ends_with(const char *word, size_t length, const char *tail)
{
    size_t n = std::strlen(tail);
    return length >= n && std::memcmp(word + length - n, tail, n) == 0;
}

std::string started_argument;

} // namespace

ArgumentKind classify_argument(const char *word)
{
    if (!word || !*word)
        return ARG_NONE;
    size_t length = std::strlen(word);
    if (ends_with(word, length, ".ini") || ends_with(word, length, ".INI"))
        return ARG_SETTINGS;
    if (ends_with(word, length, ".nif") || ends_with(word, length, ".NIF"))
        return ARG_NIFF;
    return ARG_DOCUMENT;
}

bool first_argument_of_line(const char *line, char *word, size_t size)
{
    if (!line || !word || size == 0)
        return false;
    word[0] = '\0';
    const char *p = line;
    // The program token: quoted up to its closing quote, else up to a blank.
    if (*p == '"') {
        const char *close = std::strchr(p + 1, '"');
        p = close ? close + 1 : p + std::strlen(p);
    } else {
        while (*p && *p != ' ')
            ++p;
    }
    while (*p == ' ')
        ++p;
    if (!*p)
        return false;
    const char *start = p, *end;
    if (*p == '"') {
        start = p + 1;
        end = std::strchr(start, '"');
        if (!end)
            return false; // an unclosed quote names nothing
    } else {
        end = start;
        while (*end && *end != ' ')
            ++end;
    }
    size_t length = size_t(end - start);
    if (length == 0 || length >= size)
        return false;
    std::memcpy(word, start, length);
    word[length] = '\0';
    return true;
}

void choose_settings_file(int argc, char **argv, char *path, size_t size)
{
    if (argc > 1 && classify_argument(argv[1]) == ARG_SETTINGS && std::strlen(argv[1]) < size) {
        std::strcpy(path, argv[1]);
        return;
    }
    default_settings_file(path, size);
}

std::vector<char *> absolute_arguments(int argc, char **argv, std::string &storage)
{
    std::vector<char *> args(argv, argv + argc);
    const char *first = argc > 1 ? argv[1] : nullptr;
    // A settings file named without a folder lies in the settings folder,
    // where settings_file_path looks for it: it stays a bare name.
    const bool bare_settings = first && classify_argument(first) == ARG_SETTINGS && !std::strchr(first, '/');
    if (first && *first && first[0] != '/' && !bare_settings) {
        std::error_code failed;
        std::filesystem::path whole = std::filesystem::absolute(first, failed);
        if (!failed) {
            storage = whole.lexically_normal().string();
            args[1] = storage.data();
        }
    }
    args.push_back(nullptr);
    return args;
}

void keep_command_line(int argc, char **argv)
{
    started_argument = argc > 1 && argv[1] ? argv[1] : "";
}

const char *started_with_argument()
{
    return started_argument.c_str();
}

int usage_exit_status(int argc, char **argv)
{
    // A lone "-" is left to be a file name; every other dash word is an
    // option, and none but help is known.
    if (argc < 2 || !argv[1] || argv[1][0] != '-' || argv[1][1] == '\0')
        return -1;
    bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    FILE *out = help ? stdout : stderr;
    if (!help)
        std::fprintf(out, "vorn: unknown option '%s'\n", argv[1]);
    std::fputs("Usage: vorn [piece.vrn | settings.ini]\n"
               "\n"
               "Starts the Vorn music notation editor, opening the piece named (a .vrn\n"
               "document) or using the settings file named (a .ini file) instead of the\n"
               "usual one. When Vorn is already running on this display, the piece is\n"
               "opened there.\n",
               out);
    std::fflush(out);
    return help ? 0 : 2;
}
