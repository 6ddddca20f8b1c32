#pragma once
// The settings file: a text file of "[Section]" headings and "key=value"
// lines. Its path is G->iniPath; a bare name or the default lives in the
// user's config folder.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// "VORN.INI" in $XDG_CONFIG_HOME/Vorn/ (default ~/.config/Vorn/).
void default_settings_file(char *path, size_t size);
// The file G->iniPath names.
std::string settings_file_path();

// The whole file in memory: read once, changed key by key, written once.
// Section and key names compare without case; the first of two equal keys
// is the one read and changed. Lines it does not understand (comments,
// unknown sections and keys) are written back as they were.
class SettingsText {
public:
    enum LoadResult { LOADED, MISSING, UNREADABLE, TOO_LARGE };
    // A file larger than this is not a settings file this program wrote.
    static constexpr long MAX_SIZE = 1 << 20;

    LoadResult load(const std::string &path);
    void parse(const std::string &text);
    // The value (trimmed), or null when the key is not there.
    const std::string *find(const char *section, const char *key) const;
    // Replaces the value, or adds the key at the end of its section, adding
    // the section at the end of the file when missing.
    void set(const char *section, const char *key, const std::string &value);
    void remove(const char *section, const char *key);
    std::string text() const;
    // Written to a side file in the same folder, flushed and renamed over
    // the old file: on failure the old file is left as it was.
    bool save(const std::string &path) const;

private:
    struct Line {
        std::string text;
        std::string value; // for a key line
        bool removed = false;
    };
    struct Section {
        std::string heading; // the line as read ("" before the first heading)
        std::string name;    // lower case
        std::vector<Line> lines;
        int trailing_blanks = 0; // kept after the lines, so added keys go before them
        std::unordered_map<std::string, size_t> keys; // lower-case key -> line
    };
    Section *section_named(const std::string &lower);
    const Section *section_named(const std::string &lower) const;
    std::vector<Section> sections_;
};

// One key read from or written to the file of G->iniPath; each call reads
// (and writes) the whole file.
// The value of key in section, else `fallback`; cut to size - 1
// characters. The length copied.
size_t get_profile_string(const char *section, const char *key, const char *fallback, char *out, size_t size);
// Sets key in section, adding either when missing; false when the file
// cannot be written (the old file is then left as it was).
bool write_profile_string(const char *section, const char *key, const char *value);
