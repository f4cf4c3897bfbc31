// CSV import: the reader against a plain pass over the same text, and the preview of a large
// export against a large vault, which must grow linearly.
#include "core/importer.h"

#include <benchmark/benchmark.h>

#include <QTextStream>

#include <cstdio>
#include <map>
#include <string>

using namespace sepal;

namespace {

const DateTime now = DateTime::fromUsecsSinceEpoch(1'750'000'000'000'000);

// An export of `rows` logins in the browsers' column layout, with quoted fields here and there.
QString exportText(int rows, int offset = 0) {
    QString text;
    QTextStream out(&text);
    out << "name,url,username,password,note\r\n";
    for (int i = offset; i < offset + rows; ++i) {
        out << "Site " << i << ",https://www.site" << i << ".example/login?x=" << i << ",user" << i
            << "@mail.example,";
        if (i % 4 == 0)
            out << "\"pw,\"\"" << i << "\"\"-Xq7#mPz9\"";
        else
            out << "Xq7#mPz9!vLk2@Rt-" << i;
        out << "," << (i % 3 == 0 ? "\"line one\nline two\"" : "") << "\r\n";
    }
    return text;
}

// The vault holds every other login of the export, so half the rows are duplicates.
QList<Entry> vaultFor(int size) {
    const CsvTable rows = parseCsv(exportText(2 * size));
    QList<Entry> entries;
    entries.reserve(size);
    for (qsizetype r = 1; r < rows.rowCount(); r += 2) {
        const auto field = [&rows, r](int column) { return rows.field(r, column).toString(); };
        entries.append(Entry::create({.title = field(0),
                                      .username = field(2),
                                      .password = field(3),
                                      .url = field(1),
                                      .notes = field(4)},
                                     now));
    }
    return entries;
}

void BM_PlainPass(benchmark::State &state) {
    const QString text = exportText(int(state.range(0)));
    for (auto _ : state) {
        qsizetype separators = 0;
        for (const QChar c : text)
            separators += c == u',' || c == u'\n';
        benchmark::DoNotOptimize(separators);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_PlainPass)
    ->Arg(10'000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_ParseCsv(benchmark::State &state) {
    const QString text = exportText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseCsv(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ParseCsv)
    ->Arg(10'000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// range(0) rows against range(0) vault entries.
void BM_PreviewImport(benchmark::State &state) {
    const int size = int(state.range(0));
    const QString text = exportText(size);
    const QList<Entry> vault = vaultFor(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(previewImport(text, vault, now));
}
BENCHMARK(BM_PreviewImport)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Keeps each benchmark's median CPU time per iteration (other work on the machine inflates
// wall time) so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.seconds;
    const auto ratio = [&t](const char *a, const char *b) {
        return t.count(a) && t.count(b) ? t.at(a) / t.at(b) : 0.0;
    };
    std::printf("parseCsv / plain pass: %.2f (goal: at most 5)\n",
                ratio("BM_ParseCsv/10000", "BM_PlainPass/10000"));
    std::printf("previewImport 20,000 / 10,000: %.2f (goal: at most 2)\n",
                ratio("BM_PreviewImport/20000", "BM_PreviewImport/10000"));
    if (t.count("BM_PreviewImport/10000"))
        std::printf("previewImport 10,000 x 10,000: %.2f ms per 1,000 rows (goal: well under "
                    "16.7)\n",
                    t.at("BM_PreviewImport/10000") / 10);
    benchmark::Shutdown();
    return 0;
}
