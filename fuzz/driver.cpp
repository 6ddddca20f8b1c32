// A small stand-in for libFuzzer's main when the compiler has no -fsanitize=fuzzer.
// Usage: <target> [-seconds=N] [-runs=N] [-min_runs=N] [-seed=N] [file-or-folder ...]
// Replays every file given (folders are walked), then mutates them at random
// (byte flips, inserts, deletes, truncation, splices) until the time or run
// budget is spent; with -min_runs the time budget ends only after that many
// inputs, so a slow machine still gives a smoke that matters. A crash or
// sanitizer report ends the process as usual.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void load(const std::filesystem::path &p, std::vector<Bytes> &seeds)
{
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        for (const auto &e : std::filesystem::recursive_directory_iterator(p, ec))
            if (e.is_regular_file())
                load(e.path(), seeds);
        return;
    }
    std::ifstream in(p, std::ios::binary);
    if (in)
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void mutate(Bytes &b, std::mt19937_64 &rng, const std::vector<Bytes> &seeds)
{
    auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    int steps = 1 + int(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 7) {
        case 0: if (!b.empty()) b[pick(b.size())] ^= uint8_t(1u << (rng() % 8)); break;
        case 1: if (!b.empty()) b[pick(b.size())] = uint8_t(rng()); break;
        case 2: b.insert(b.begin() + long(pick(b.size() + 1)), uint8_t(rng())); break;
        case 3: if (!b.empty()) b.erase(b.begin() + long(pick(b.size()))); break;
        case 4: if (!b.empty()) b.resize(pick(b.size())); break;
        case 5: { // interesting 16/32-bit values at a random place
            static const uint32_t vals[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff,
                                            0x7fffffff, 0x80000000u, 0xfffffff8u, 0xffffffffu};
            if (b.size() >= 4) {
                uint32_t v = vals[rng() % (sizeof vals / sizeof vals[0])];
                size_t at = pick(b.size() - 3);
                for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * (3 - k)));
            }
            break;
        }
        default: if (!seeds.empty()) { // splice a piece of another seed
            const Bytes &o = seeds[pick(seeds.size())];
            if (!o.empty()) {
                size_t from = pick(o.size()), len = pick(o.size() - from + 1);
                b.insert(b.begin() + long(pick(b.size() + 1)), o.begin() + long(from), o.begin() + long(from + len));
            }
        }
        }
    }
    if (b.size() > (1u << 20)) b.resize(1u << 20);
}

// The input being run, written to "crash-input" in the working folder when
// the target traps or aborts on it, so that a failure of a long run can be
// replayed as libFuzzer's crash files are.
const uint8_t *current_input = nullptr;
size_t current_size = 0;

void keep_failing_input(int signal_number)
{
    const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        for (size_t done = 0; done < current_size;) {
            const ssize_t n = ::write(fd, current_input + done, current_size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void run_one(const Bytes &b)
{
    current_input = b.data();
    current_size = b.size();
    LLVMFuzzerTestOneInput(b.data(), b.size());
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 0;
    long runs = -1, min_runs = 0;
    uint64_t seed = 12345;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "-seconds=", 9)) seconds = std::atof(argv[i] + 9);
        else if (!std::strncmp(argv[i], "-max_total_time=", 16)) seconds = std::atof(argv[i] + 16);
        else if (!std::strncmp(argv[i], "-runs=", 6)) runs = std::atol(argv[i] + 6);
        else if (!std::strncmp(argv[i], "-min_runs=", 10)) min_runs = std::atol(argv[i] + 10);
        else if (!std::strncmp(argv[i], "-seed=", 6)) seed = std::strtoull(argv[i] + 6, nullptr, 10);
        else if (argv[i][0] != '-') load(argv[i], seeds);
    }
    std::signal(SIGILL, keep_failing_input);
    std::signal(SIGTRAP, keep_failing_input);
    std::signal(SIGABRT, keep_failing_input);
    for (const Bytes &s : seeds)
        run_one(s);
    if (seeds.empty())
        seeds.push_back(Bytes{});

    std::mt19937_64 rng(seed);
    auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (;;) {
        if (runs >= 0 && done >= runs) break;
        if (runs < 0 && done >= min_runs &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
        Bytes b = seeds[size_t(rng() % seeds.size())];
        mutate(b, rng, seeds);
        run_one(b);
        ++done;
    }
    std::printf("fuzz driver: %zu seeds, %ld mutated inputs, no crash\n", seeds.size(), done);
    return 0;
}
