// Cost of password hashing, logging in, saving the rights and reading the
// event history on a real database file, and of reading history records.

#include "HistoryTestRecords.h"
#include "SecurityTestSupport.h"

#include "security/core/AccountManage.h"
#include "security/core/PasswordHash.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void BM_HashPassword(benchmark::State &state)
{
    // The cost is set before timing starts, so the loop measures hashing alone.
    SetPasswordHashCost(En_PasswordHashCost::Interactive);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashPassword("a lab password 42"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

void BM_VerifyPassword(benchmark::State &state)
{
    SetPasswordHashCost(En_PasswordHashCost::Interactive);
    // Hashed once outside the loop; otherwise each pass would time hashing as well as
    // verification.
    const std::string hash = HashPassword("a lab password 42");
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword("a lab password 42", hash));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

// A database with "Admin" and one analyst, hashed at the program's cost.
struct St_BenchDatabase {
    // Order matters: the administrator has to exist and be logged in before the analyst is added
    // with level 1.
    St_BenchDatabase()
    {
        folder.CreateDatabase();
        SetPasswordHashCost(En_PasswordHashCost::Interactive);
        manager.Connect(folder.DatabasePath());
        manager.AddAdministrator("admin-secret-1", "Forensic Lab");
        manager.LogIn("Admin", "admin-secret-1");
        manager.AddUser("analyst", "analyst-pass", 1);
    }
    // Members are destroyed in reverse order, so the manager goes before the folder that holds its
    // database file.
    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClAccountManage manager;
};

void BM_LogIn(benchmark::State &state)
{
    St_BenchDatabase db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.manager.LogIn("analyst", "analyst-pass"));
}
BENCHMARK(BM_LogIn)->Unit(benchmark::kMillisecond);

void BM_SaveRights(benchmark::State &state)
{
    St_BenchDatabase db;
    RightsMatrix rights = DefaultRights();
    for (auto _ : state) {
        // Flips one right between 0 and 1 on each pass, so the matrix being saved always differs
        // from the one before.
        rights[0][OpEditAlleles] ^= 1;
        benchmark::DoNotOptimize(db.manager.SetAccessRights(rights, false));
    }
}
BENCHMARK(BM_SaveRights)->Unit(benchmark::kMillisecond);

void BM_LoadHistory300(benchmark::State &state)
{
    St_BenchDatabase db;
    // The recursive query counts from 1 to 1000 and inserts one event per number in a single
    // statement, before timing starts.
    db.folder.ExecSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                      "INSERT INTO tab_event_history (\"user\", event, detail, org) "
                      "SELECT 'analyst', 'Log in', '', 'Forensic Lab' FROM n");
    std::vector<St_HistRecord> records;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.manager.GetHistory(records, true));
}
BENCHMARK(BM_LoadHistory300)->Unit(benchmark::kMicrosecond);

// Builds and writes the list once, then times reading it, including the setup of the stream and
// the freeing of the records. With the argument 1000 the list is 4 + 1000 * 340 = 340004 bytes.
void BM_ReadAlleleHistory(benchmark::State &state)
{
    std::vector<std::unique_ptr<St_TestPeakItem>> items;
    std::vector<const St_OperationHistoryItem *> records;
    for (int i = 0; i < state.range(0); ++i) {
        items.push_back(std::make_unique<St_TestPeakItem>());
        items.back()->SetUser("analyst");
        items.back()->SetOperation("Edit Allele");
        items.back()->OldValue = TestPeak(1000 + i, 9000);
        // The pointers stay valid while items grows, since the vector moves the unique_ptr objects
        // and not the records.
        records.push_back(items.back().get());
    }
    std::ostringstream out;
    WriteHistoryRecords(out, records);
    const std::string bytes = out.str();
    for (auto _ : state) {
        std::istringstream in(bytes);
        std::vector<std::unique_ptr<St_TestPeakItem>> read;
        // 340 is the size of one allele record, a 168-byte header and a 172-byte peak.
        benchmark::DoNotOptimize(ReadHistoryRecords(in, 340, read));
    }
    // Lets the report show throughput in bytes per second as well as time per pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAlleleHistory)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
