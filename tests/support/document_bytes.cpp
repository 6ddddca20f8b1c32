/*
 * Builds document files in memory for tests, byte by byte. header_file_bytes lays out a
 * FileHeader, DocumentBytes starts from that and appends 24-byte records or raw bytes, and write()
 * puts the result in a folder belonging to the process. Numbers of more than one byte go high byte
 * first, whatever the host's order. The header's override fields replace computed sizes and
 * counts, so a test can state a length that disagrees with the data.
 */
#include "support/document_bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void put16(std::vector<uint8_t> &v, int value)
{
    v.push_back(uint8_t(value >> 8));
    v.push_back(uint8_t(value));
}

// Overwrites in place, so both bytes must exist already: 300 at offset 4 puts 1 there and 44 at
// offset 5.
void set16(std::vector<uint8_t> &v, size_t at, int value)
{
    v[at] = uint8_t(value >> 8);
    v[at + 1] = uint8_t(value);
}

} // namespace

FileRecord::FileRecord(int kind, int context)
{
    b[0] = uint8_t(kind);
    b[1] = uint8_t(context);
}
FileRecord &FileRecord::u8(int at, int value)
{
    b[at] = uint8_t(value);
    return *this;
}
FileRecord &FileRecord::u16(int at, int value)
{
    b[at] = uint8_t(value >> 8);
    b[at + 1] = uint8_t(value);
    return *this;
}
FileRecord &FileRecord::u32(int at, int64_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(value >> (24 - 8 * i));
    return *this;
}
FileRecord &FileRecord::bits(int at, std::initializer_list<std::pair<int, int>> fields)
{
    // Fields fill the byte from its top bit down, each cut to its width: {1,1}, {3,2}, {4,5} gives
    // 1 010 0101, or 0xA5. The widths may add up to 8 at most; bits left over are 0, and the
    // byte's former value is lost.
    int free_bits = 8;
    uint8_t byte = 0;
    for (auto [width, value] : fields) {
        free_bits -= width;
        byte = uint8_t(byte | ((value & ((1 << width) - 1)) << free_bits));
    }
    b[at] = byte;
    return *this;
}
FileRecord &FileRecord::text(int at, const char *text, int room)
{
    // strncpy fills the rest of the room with zeros, but a text as long as the room gets no
    // terminator.
    std::strncpy(reinterpret_cast<char *>(b + at), text, size_t(room));
    return *this;
}

FileRecord voice_start() { return FileRecord(115).u8(4, 1); }
FileRecord voice_end() { return FileRecord(115).u8(3, 1); }
FileRecord part_info(const char *name) { return FileRecord(100).text(2, name, 16); }

FileHeader::FileHeader(int v, int n) : version(v), contexts(n)
{
    std::vector<uint8_t> record(68, 0);
    set16(record, 0, 76);  // page width
    set16(record, 2, 101); // page height
    set16(record, 54, 10); // display scale
    set16(record, 66, 4);  // least line width
    options.assign(size_t(n), record);
    perform.assign(334, 0);
    set16(perform, 4, 90);
    print.assign(116, 0);
    print[1] = 3; // iPrVersion
}

void FileHeader::option(int record, int offset, int value) { set16(options.at(size_t(record)), size_t(offset), value); }
void FileHeader::option_real(int record, int offset, float value)
{
    // Copies the float's bit pattern without converting the value: 1.0 is 0x3F800000, stored as
    // the words 0x3F80 and 0x0000.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    set16(options.at(size_t(record)), size_t(offset), int(bits >> 16));
    set16(options.at(size_t(record)), size_t(offset) + 2, int(bits & 0xFFFF));
}
void FileHeader::perform_word(int offset, int value) { set16(perform, size_t(offset), value); }

std::vector<uint8_t> header_file_bytes(const FileHeader &h)
{
    // Without an override, versions from 326 on have one record per context, 320 to 325 have two,
    // and earlier ones have one.
    int opt_records = h.options_records >= 0 ? h.options_records
                      : h.version >= 326         ? h.contexts
                      : h.version >= 320         ? 2
                                                 : 1;
    int prt_records = h.print_records >= 0 ? h.print_records : h.version >= 326 ? h.contexts : 1;
    std::vector<uint8_t> v;
    put16(v, h.version);
    put16(v, 0); // length, set below
    put16(v, h.voices);
    put16(v, h.saved_page);
    put16(v, h.contexts);
    put16(v, h.current);
    // An overridden size changes only this word; the records that follow still go by opt_records.
    put16(v, h.options_size != -1 ? h.options_size : 68 * opt_records);
    for (int r = 0; r < opt_records; ++r)
        v.insert(v.end(), h.options[size_t(r) % h.options.size()].begin(), h.options[size_t(r) % h.options.size()].end());
    int perform_size = h.perform_size != -1 ? h.perform_size : 334;
    put16(v, perform_size);
    std::vector<uint8_t> perform = h.perform;
    // Cuts or zero-pads a copy to the stated size. A negative size is written as given above but
    // yields no data.
    perform.resize(size_t(std::max(perform_size, 0)), 0);
    v.insert(v.end(), perform.begin(), perform.end());
    put16(v, h.print_size != -1 ? h.print_size : 116 * prt_records);
    for (int r = 0; r < prt_records; ++r)
        v.insert(v.end(), h.print.begin(), h.print.end());
    int names = h.names_size != -1 ? h.names_size : 16 * h.contexts;
    put16(v, names);
    // Only names that fit whole are written: a size of 40 gives two, as a third would need 48.
    for (int c = 1; c <= h.contexts && c * 16 <= names; ++c) {
        char name[16] = {};
        std::snprintf(name, sizeof name, c == 1 ? "Score" : "Part %d", c);
        v.insert(v.end(), name, name + 16);
    }
    // Must come last, once the total is known. The count leaves out the first 4 bytes, the version
    // and the length itself.
    set16(v, 2, h.length != -1 ? h.length : int(v.size()) - 4);
    return v;
}

DocumentBytes::DocumentBytes(const FileHeader &header) : bytes_(header_file_bytes(header)) {}

DocumentBytes &DocumentBytes::add(const FileRecord &r)
{
    bytes_.insert(bytes_.end(), r.b, r.b + 24);
    return *this;
}

DocumentBytes &DocumentBytes::raw(const std::vector<uint8_t> &bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

DocumentBytes &DocumentBytes::voice(const char *name, std::initializer_list<FileRecord> records)
{
    add(voice_start());
    if (name)
        add(part_info(name));
    for (const FileRecord &r : records)
        add(r);
    return add(voice_end());
}

namespace {

// One folder of a unique name per test process, removed with what it holds
// when the process ends, so runs side by side never share files and none
// are left behind.
class DocumentFolder {
public:
    DocumentFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-docs-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the path is taken from it only after
        // success.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~DocumentFolder()
    {
        // With an error_code remove_all reports a failure to delete instead of throwing out of a
        // destructor.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path &document_folder()
{
    // Made on the first call and destroyed at normal process exit, so files stay readable
    // throughout the run.
    static DocumentFolder folder;
    return folder.path();
}

} // namespace

// Writing the same name again in one process replaces the earlier file.
std::string DocumentBytes::write(const char *name) const
{
    std::string path = (document_folder() / name).string();
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes_.data(), 1, bytes_.size(), f);
    std::fclose(f);
    return path;
}
