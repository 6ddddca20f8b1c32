/*
 * Holds a settings file of "[section]" headings and "key=value" lines as text, so that one value
 * can change while comments, blank lines and unknown keys keep their place. load reads the file
 * and parse splits it into sections, each with its lines and a map from lower-case key to line
 * index. find, set and remove work through that map, and text joins the lines again for save. The
 * two profile functions load the file afresh on every call, so they share nothing but the path.
 */
#include "shell/settings_file.h"

#include "toolbox/files.h"
#include "toolbox/globals.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 text pass through and the result does not
// depend on the locale.
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string trimmed(const std::string &s, size_t from = 0, size_t to = std::string::npos)
{
    to = std::min(to, s.size());
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t'))
        --to;
    return s.substr(from, to - from);
}

// A "[name]" line gives its name.
bool is_heading(const std::string &line, std::string *name)
{
    std::string t = trimmed(line);
    // The size test comes first because front() and back() need a non-empty string.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    *name = lower(trimmed(t, 1, t.size() - 1));
    return true;
}

std::string config_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/Vorn/";
}

} // namespace

void default_settings_file(char *path, size_t size)
{
    std::string p = config_folder() + "VORN.INI";
    // Checked before the subtraction below, where a size of 0 would wrap round to a huge count.
    if (size == 0)
        return;
    size_t n = std::min(size - 1, p.size());
    std::memcpy(path, p.data(), n);
    path[n] = '\0';
}

std::string settings_file_path()
{
    std::string path = G->iniPath;
    if (path.empty())
        path = "VORN.INI";
    // A bare name goes into the configuration folder; a slash anywhere, as in "./my.ini", leaves
    // the path as given.
    if (path.find('/') == std::string::npos)
        path = config_folder() + path;
    return path;
}

// Takes a name already in lower case. When a heading occurs twice the first one answers; the later
// section is still written back by text().
SettingsText::Section *SettingsText::section_named(const std::string &name)
{
    for (Section &s : sections_)
        if (!s.heading.empty() && s.name == name)
            return &s;
    return nullptr;
}

const SettingsText::Section *SettingsText::section_named(const std::string &name) const
{
    return const_cast<SettingsText *>(this)->section_named(name);
}

SettingsText::LoadResult SettingsText::load(const std::string &path)
{
    sections_.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // MISSING lets write_profile_string start a new file, while UNREADABLE stops it.
    if (fd < 0)
        return errno == ENOENT ? MISSING : UNREADABLE;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return UNREADABLE;
    }
    if (info.st_size > MAX_SIZE) {
        ::close(fd);
        return TOO_LARGE;
    }
    std::string text(size_t(info.st_size), '\0');
    size_t got = 0;
    // read may deliver fewer bytes than asked for or be interrupted by a signal, so it is repeated
    // from where it stopped.
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    text.resize(got);
    parse(text);
    return LOADED;
}

void SettingsText::parse(const std::string &text)
{
    sections_.clear();
    // The first section has no heading and takes the lines before the first "[name]"; they are
    // kept, but never become keys.
    sections_.push_back(Section{});
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        if (is_heading(line, &name)) {
            sections_.push_back(Section{line, name, {}, 0, {}});
            continue;
        }
        Section &s = sections_.back();
        // Blank lines are only counted until another line follows in the same section. Those at
        // its end stay a count, so a key added later lands above them: "x=1", blank, "[B]" becomes
        // "x=1", "y=2", blank, "[B]".
        if (trimmed(line).empty()) {
            ++s.trailing_blanks;
            continue;
        }
        s.lines.insert(s.lines.end(), size_t(s.trailing_blanks), Line{});
        s.trailing_blanks = 0;
        Line entry{line, {}, false};
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : lower(trimmed(line, 0, eq));
        if (!key.empty() && key[0] != ';' && key[0] != '#' && !s.heading.empty()) {
            entry.value = trimmed(line, eq + 1);
            // The index is that of the entry pushed just below, so the held-back blank lines must
            // already be in place.
            s.keys.emplace(key, s.lines.size()); // the first of equal keys stays
        }
        s.lines.push_back(std::move(entry));
    }
}

// The pointer leads into the stored line, so it must not be kept across a later set, load or
// parse.
const std::string *SettingsText::find(const char *section, const char *key) const
{
    const Section *s = section_named(lower(section));
    if (!s)
        return nullptr;
    auto it = s->keys.find(lower(key));
    return it == s->keys.end() ? nullptr : &s->lines[it->second].value;
}

void SettingsText::set(const char *section, const char *key, const std::string &value)
{
    // After loading a missing file there are no sections at all, and back() below needs one.
    if (sections_.empty())
        sections_.push_back(Section{});
    Section *s = section_named(lower(section));
    if (!s) {
        // A new section is set off from the one before by a blank line.
        Section &last = sections_.back();
        if (!last.lines.empty() && last.trailing_blanks == 0)
            last.trailing_blanks = 1;
        std::string header = "[";
        header += section;
        header += ']';
        sections_.push_back(Section{header, lower(section), {}, 0, {}});
        s = &sections_.back();
    }
    // A line break in a value would start a line of its own.
    std::string clean = value;
    std::replace(clean.begin(), clean.end(), '\n', ' ');
    std::replace(clean.begin(), clean.end(), '\r', ' ');
    const std::string text = std::string(key) + "=" + clean;
    auto it = s->keys.find(lower(key));
    if (it != s->keys.end()) {
        // The whole line is rewritten, so the key takes the caller's spelling and spaces around
        // "=" go.
        s->lines[it->second].text = text;
        s->lines[it->second].value = clean;
        return;
    }
    s->keys.emplace(lower(key), s->lines.size());
    s->lines.push_back(Line{text, clean, false});
}

void SettingsText::remove(const char *section, const char *key)
{
    Section *s = section_named(lower(section));
    if (!s)
        return;
    auto it = s->keys.find(lower(key));
    if (it == s->keys.end())
        return;
    // The line is only marked, since erasing it would shift the indices the map holds for later
    // keys. Setting the key again appends a new line.
    s->lines[it->second].removed = true;
    s->keys.erase(it);
}

std::string SettingsText::text() const
{
    std::string out;
    for (const Section &s : sections_) {
        if (!s.heading.empty())
            out += s.heading + "\n";
        for (const Line &line : s.lines)
            if (!line.removed)
                out += line.text + "\n";
        out.append(size_t(s.trailing_blanks), '\n');
    }
    return out;
}

bool SettingsText::save(const std::string &path) const
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    FSSpec target{};
    // A path that does not fit with its closing zero is refused rather than cut, which would name
    // another file.
    if (path.size() >= sizeof target.name)
        return false;
    std::memcpy(target.name, path.c_str(), path.size() + 1);
    int32_t file = -1;
    if (FSpCreateSideFile(&target, &file) != noErr)
        return false;
    const std::string bytes = text();
    int32_t count = int32_t(bytes.size());
    // The bytes go to a side file, discarded if writing fails; the target is left to the commit.
    if (FSWrite(file, &count, bytes.data()) != noErr) {
        FSDiscardSideFile(file);
        return false;
    }
    return FSCommitSideFile(file) == noErr;
}

// Returns the length without the closing zero, after cutting to fit: "hello" with size 4 gives
// "hel" and 3. The fallback also serves when the file cannot be loaded, but "key=" counts as found
// and gives an empty string.
size_t get_profile_string(const char *section, const char *key, const char *fallback, char *out, size_t size)
{
    if (!out || size == 0)
        return 0;
    SettingsText file;
    file.load(settings_file_path());
    const std::string *value = file.find(section, key);
    std::string found = value ? *value : std::string(fallback ? fallback : "");
    size_t n = std::min(size - 1, found.size());
    std::memcpy(out, found.data(), n);
    out[n] = '\0';
    return n;
}

bool write_profile_string(const char *section, const char *key, const char *value)
{
    SettingsText file;
    const std::string path = settings_file_path();
    // An unreadable file is not replaced by one holding this key alone.
    SettingsText::LoadResult loaded = file.load(path);
    if (loaded != SettingsText::LOADED && loaded != SettingsText::MISSING)
        return false;
    // A null value leaves "key=" in the file; it does not remove the key.
    file.set(section, key, value ? value : "");
    return file.save(path);
}
