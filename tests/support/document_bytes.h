#pragma once
// Document files built byte by byte for reader tests. Everything here is
// written straight in the file's own order (big-endian words, bit fields
// from the top bit down) without the program's byte-order code, so a fault
// there cannot hide behind a matching fault here.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// One 24-byte node record as it lies in the file.
struct FileRecord {
    uint8_t b[24] = {};
    explicit FileRecord(int kind, int context = 0);
    FileRecord &u8(int at, int value);
    FileRecord &u16(int at, int value);
    FileRecord &u32(int at, int64_t value);
    // One byte of bit fields: {width, value} pairs, the first in the top bits.
    FileRecord &bits(int at, std::initializer_list<std::pair<int, int>> fields);
    FileRecord &text(int at, const char *text, int room);
};

FileRecord voice_start();             // ENDSYST with xstartpiece
FileRecord voice_end();               // ENDSYST with xendpiece
FileRecord part_info(const char *name); // VINFO

// The header of a document, with every size word taken from the block
// sizes unless a test sets it.
struct FileHeader {
    int version = 340;
    int voices = 1;
    int saved_page = 1;
    int contexts = 1;
    int current = 1;
    int length = -1;        // -1: the real length of what follows it
    int options_size = -1;  // -1: the size of the options records written
    int perform_size = -1;  // -1: 334
    int print_size = -1;
    int names_size = -1;
    int options_records = -1; // -1: as many as the version stores
    int print_records = -1;
    std::vector<std::vector<uint8_t>> options; // per record, file order
    std::vector<uint8_t> perform;              // file order
    std::vector<uint8_t> print;                // one record, repeated
    explicit FileHeader(int version = 340, int contexts = 1);
    // A word of options record r (0-based), of the playback block.
    void option(int record, int offset, int value);
    // The 32-bit real of options record r.
    void option_real(int record, int offset, float value);
    void perform_word(int offset, int value);
};

class DocumentBytes {
public:
    explicit DocumentBytes(const FileHeader &header = FileHeader());
    DocumentBytes &add(const FileRecord &r);
    DocumentBytes &raw(const std::vector<uint8_t> &bytes);
    // A voice of start, VINFO, the records, end.
    DocumentBytes &voice(const char *name, std::initializer_list<FileRecord> records = {});
    const std::vector<uint8_t> &bytes() const { return bytes_; }
    std::vector<uint8_t> &bytes() { return bytes_; }
    // Writes the bytes to a fresh file in the test's temporary folder and
    // returns its path.
    std::string write(const char *name) const;

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> header_file_bytes(const FileHeader &h);
