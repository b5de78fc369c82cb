// The reference loop: the per-byte work of an Encode or Decode with plain 1 MiB buffers and
// no header, as a yardstick for the engine.
//
//     reference_loop SEED PARTNER OUT
//
// For every position p in 0..max(S, P)-1 it writes out[p] = a - b + 127, where a is SEED's
// byte at p (13 past its end) and b is PARTNER's byte at p (13 past its end). With a figure
// as PARTNER this is the difference body; with such a body as PARTNER it is the figure again
// (padded with 13 to the seed's length when the figure was shorter).
// Exit status: 0 done, 1 a value outside 0..255, 2 usage or file error.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t ChunkSize = 1 << 20;
constexpr unsigned char Pad = 13;
constexpr int Bias = 127;

// Three distinct arrays and a fixed trip count (a short chunk is padded to full length) let
// the compiler turn the loop into vector code at -O2.
unsigned char SeedChunk[ChunkSize];
unsigned char PartnerChunk[ChunkSize];
unsigned char ResultChunk[ChunkSize];

// Reads up to ChunkSize bytes (fewer only at the end of the file) and pads the rest of the
// chunk with Pad. Returns the number of bytes read, or -1 on a read error.
long ReadChunk(std::FILE* file, unsigned char* buffer)
{
    std::size_t got = 0;
    if (file != nullptr) {
        while (got < ChunkSize) {
            const std::size_t n = std::fread(buffer + got, 1, ChunkSize - got, file);
            if (n == 0)
                break;
            got += n;
        }
        if (std::ferror(file))
            return -1;
    }
    std::memset(buffer + got, Pad, ChunkSize - got);
    return static_cast<long>(got);
}

int Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "reference_loop: %s %s: %s\n", what, path, std::strerror(errno));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: reference_loop SEED PARTNER OUT\n");
        return 2;
    }
    std::FILE* seed = std::fopen(argv[1], "rb");
    if (seed == nullptr)
        return Fail("cannot open", argv[1]);
    std::FILE* partner = std::fopen(argv[2], "rb");
    if (partner == nullptr)
        return Fail("cannot open", argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr)
        return Fail("cannot create", argv[3]);
    // The buffers are the only ones: no stdio buffering on top of them.
    std::setvbuf(seed, nullptr, _IONBF, 0);
    std::setvbuf(partner, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);

    std::FILE* seedLeft = seed;
    std::FILE* partnerLeft = partner;
    unsigned long long position = 0;
    for (;;) {
        const long gotA = ReadChunk(seedLeft, SeedChunk);
        const long gotB = ReadChunk(partnerLeft, PartnerChunk);
        if (gotA < 0)
            return Fail("cannot read", argv[1]);
        if (gotB < 0)
            return Fail("cannot read", argv[2]);
        if (gotA < static_cast<long>(ChunkSize))
            seedLeft = nullptr;
        if (gotB < static_cast<long>(ChunkSize))
            partnerLeft = nullptr;
        const std::size_t n = static_cast<std::size_t>(gotA > gotB ? gotA : gotB);
        if (n == 0)
            break;
        // Past n both chunks hold Pad, which gives Bias: no false range failure.
        unsigned char bad = 0;
        for (std::size_t i = 0; i < ChunkSize; ++i) {
            const int value = int(SeedChunk[i]) - int(PartnerChunk[i]) + Bias;
            bad |= static_cast<unsigned char>(static_cast<unsigned>(value) > 255u);
            ResultChunk[i] = static_cast<unsigned char>(value);
        }
        if (bad != 0) {
            for (std::size_t i = 0; i < n; ++i) {
                const int value = int(SeedChunk[i]) - int(PartnerChunk[i]) + Bias;
                if (value < 0 || value > 255) {
                    std::fprintf(
                        stderr, "reference_loop: range check failed at byte %llu\n", position + i);
                    break;
                }
            }
            return 1;
        }
        if (std::fwrite(ResultChunk, 1, n, out) != n)
            return Fail("cannot write", argv[3]);
        position += n;
        if (seedLeft == nullptr && partnerLeft == nullptr)
            break;
    }
    if (std::fclose(out) != 0)
        return Fail("cannot write", argv[3]);
    std::fclose(seed);
    std::fclose(partner);
    return 0;
}
