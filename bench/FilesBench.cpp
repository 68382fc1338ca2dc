// Data-file table costs on a data set of real sizes: opening (probing and mapping) all 47 rows
// against merely stat-ing the same files, and GetMulEntry lookups against reading the same
// index entries straight from a plain in-memory copy.
#include "core/FileManager.h"
#include "core/MulFiles.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Builds one folder of large data files on first use, opens the table over it and shares both
// among all the benchmarks. The opening benchmark closes and reopens that table but leaves it open
// after each iteration, as the lookups need. Both lookup loops start from the same seed and so
// visit the same entries in the same order.
constexpr int32_t kArtEntries = 0x10000;
constexpr int32_t kMapBlocks = 768 * 512;

// The real game's sizes, written sparse where the content does not matter.
class RealSizeData {
public:
    RealSizeData()
    {
        // The demo set goes first, so the larger files written below are the ones that remain.
        fixtures::WriteDemoDataFiles(m_folder.Path());
        std::vector<fixtures::MulRecordData> art(kArtEntries);
        // Only even entries get data, 64 bytes of the index's low byte; odd ones stay at their
        // defaults.
        for (int32_t n = 0; n < kArtEntries; n += 2) {
            fixtures::MulRecordData& entry = art[static_cast<size_t>(n)];
            entry.data.emplace(64, static_cast<char>(n));
            entry.extra = n;
        }
        fixtures::WriteIndexedPair(m_folder / "artidx.mul", m_folder / "art.mul", art);
        Sparse("anim.mul", 200ll << 20);
        Sparse("gumpart.mul", 60ll << 20);
        Sparse("texmaps.mul", 10ll << 20);
        Sparse("sound.mul", 50ll << 20);
        // Map and index are sized for the same 288 x 200 = 57,600 blocks, at 196 and 12 bytes
        // each.
        Sparse("map2.mul", 288ll * 200 * 196);
        Sparse("statics2.mul", 20ll << 20);
        Sparse("staidx2.mul", 288ll * 200 * 12);
        PrepareDataFileTable();
        OpenMulFiles();
        for (int32_t row = 0; row < kMulRowCount; ++row)
            m_paths.push_back(MakeExePath(GetDataFileRow(row)->name));
    }
    // Runs before the members are destroyed, so the table is closed while its folder still exists.
    ~RealSizeData() { CloseDataFileTable(); }
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    void Sparse(const char* name, long long size)
    {
        // One byte creates the file; resizing extends it with zeros, without writing them out.
        m_folder.WriteFile(name, std::string(1, '\x01'));
        std::filesystem::resize_file(m_folder / name, static_cast<uintmax_t>(size));
    }
    fixtures::ClientFolder m_folder;
    std::vector<std::string> m_paths;
};

RealSizeData& Data()
{
    static auto data = std::make_unique<RealSizeData>();
    return *data;
}

void BM_OpenWholeTable(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        // The table is already open here, so the measured time includes closing it.
        CloseDataFileTable();
        PrepareDataFileTable();
        OpenMulFiles();
        benchmark::DoNotOptimize(GetMulRecord(kMulMap0, kMapBlocks - 1));
    }
}
BENCHMARK(BM_OpenWholeTable)->Unit(benchmark::kMicrosecond);

void BM_StatWholeTable(benchmark::State& state)
{
    const std::vector<std::string>& paths = Data().Paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            struct stat st {};
            benchmark::DoNotOptimize(stat(path.c_str(), &st));
        }
    }
}
BENCHMARK(BM_StatWholeTable)->Unit(benchmark::kMicrosecond);

void BM_GetMulEntry(benchmark::State& state)
{
    Data();
    uint32_t n = 1;
    for (auto _ : state) {
        // Unsigned wraparound is intended. Multiplier and increment are both odd, so the index
        // alternates between even and odd, that is, between filled and empty entries; the first is
        // 32422.
        n = n * 1103515245u + 12345u;
        int32_t length = 0, extra = 0;
        benchmark::DoNotOptimize(GetMulEntry(kMulArtIdx, kMulArt, static_cast<int32_t>(n % kArtEntries), &length, &extra));
    }
}
BENCHMARK(BM_GetMulEntry);

// Baseline: the same entry reads from a plain copy of the index, with no checks.
void BM_PlainIndexRead(benchmark::State& state)
{
    Data();
    std::vector<uint8_t> index(static_cast<size_t>(GetMulFileSize(kMulArtIdx)));
    std::memcpy(index.data(), GetMulRecord(kMulArtIdx, 0), index.size());
    uint32_t n = 1;
    for (auto _ : state) {
        n = n * 1103515245u + 12345u;
        int32_t offset = 0;
        // Entries are 12 bytes apart and the offset is the first four, so entry 32422 is read at
        // byte 389,064.
        std::memcpy(&offset, index.data() + (n % kArtEntries) * 12, 4);
        benchmark::DoNotOptimize(offset);
    }
}
BENCHMARK(BM_PlainIndexRead);

} // namespace
