// Argon2id at the parameters of a new vault (64 MiB, 3 passes, 1 lane, 16-byte salt): ours beside
// raw libsodium and the raw reference library, in one run, then as ratios. Target: ours at most
// 1.05 × raw libsodium.
#include "await_task.h"
#include "core/crypto.h"

#include <QCoreApplication>

#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace sepal;

namespace {

const QByteArray password = QByteArrayLiteral("correct horse battery staple");
const QByteArray saltBytes = QByteArrayLiteral("0123456789abcdef");
const auto *salt = reinterpret_cast<const unsigned char *>(saltBytes.constData());

// The generated parameters at the benchmark's memory size (KiB).
KdfParams parameters(const benchmark::State &state) {
    return {.memoryKiB = int(state.range(0)), .iterations = 3, .parallelism = 1, .salt = saltBytes};
}

void ours(benchmark::State &state) {
    const KdfParams generated = parameters(state);
    for (auto _ : state) {
        const SecretKey key = VaultCrypto::deriveKeySync(password, generated);
        benchmark::DoNotOptimize(key.data());
    }
}

// What the application awaits: the same derivation on a pool thread.
void oursOnWorker(benchmark::State &state) {
    const QString typed = QString::fromUtf8(password);
    const KdfParams generated = parameters(state);
    for (auto _ : state) {
        const SecretKey key = test::awaitTask(VaultCrypto::deriveKey(typed, generated));
        benchmark::DoNotOptimize(key.data());
    }
}

void rawLibsodium(benchmark::State &state) {
    unsigned char key[32];
    for (auto _ : state) {
        if (crypto_pwhash(key, sizeof key, password.constData(), std::size_t(password.size()), salt,
                          3, std::size_t(state.range(0)) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("crypto_pwhash failed");
        benchmark::DoNotOptimize(key);
    }
}

void rawLibargon2(benchmark::State &state) {
    unsigned char key[32];
    for (auto _ : state) {
        if (argon2id_hash_raw(3, uint32_t(state.range(0)), 1, password.constData(),
                              std::size_t(password.size()), salt, 16, key, sizeof key) != ARGON2_OK)
            state.SkipWithError("argon2id_hash_raw failed");
        benchmark::DoNotOptimize(key);
    }
}

// At 64 MiB a derivation takes about a sixth of a second: few iterations, several interleaved
// repetitions. At the smallest memory (8 KiB) the fixed cost around the library call shows.
void generatedSize(benchmark::internal::Benchmark *b) {
    b->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);
}
void smallestSize(benchmark::internal::Benchmark *b) {
    b->Arg(8)->Unit(benchmark::kMicrosecond)->Repetitions(7);
}
BENCHMARK(ours)->Apply(generatedSize);
BENCHMARK(oursOnWorker)->Apply(generatedSize);
BENCHMARK(rawLibsodium)->Apply(generatedSize);
BENCHMARK(rawLibargon2)->Apply(generatedSize);
BENCHMARK(ours)->Apply(smallestSize);
BENCHMARK(oursOnWorker)->Apply(smallestSize);
BENCHMARK(rawLibsodium)->Apply(smallestSize);
BENCHMARK(rawLibargon2)->Apply(smallestSize);

// Prints the runs as usual and keeps each benchmark's repetition times for the ratios. On a busy
// machine the CPU time of the calling thread is the steadier measure; the worker variant spends
// its CPU time on a pool thread, so only its wall-clock ratio counts.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const Key key{run.run_name.args, run.run_name.function_name};
                _real[key].push_back(run.GetAdjustedRealTime());
                _cpu[key].push_back(run.GetAdjustedCPUTime());
            }
    }

    void printRatios() const {
        std::printf("\nRatio to raw libsodium  wall clock: median, fastest  CPU: median\n");
        for (const auto &[key, real] : _real) {
            const Key baseline{key.first, "rawLibsodium"};
            if (!_real.contains(baseline))
                continue;
            std::printf("  %-21s %17.3f %8.3f %12.3f\n",
                        (key.second + " " + key.first + " KiB").c_str(),
                        median(real) / median(_real.at(baseline)),
                        minimum(real) / minimum(_real.at(baseline)),
                        median(_cpu.at(key)) / median(_cpu.at(baseline)));
        }
    }

private:
    static double median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
    static double minimum(const std::vector<double> &times) {
        return *std::min_element(times.begin(), times.end());
    }

    // Memory size, then benchmark.
    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::vector<double>> _real;
    std::map<Key, std::vector<double>> _cpu;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return 1;
    // Interleaving spreads the load of other processes over all four candidates alike.
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
