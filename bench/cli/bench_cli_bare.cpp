// The least a program can do to list a month of calls: the selection of
// `tickvale-cli list` through SQLite's C API, each row's columns written as
// text, tab-separated, to standard output. No Qt, C's own streams.
// Usage: bench_cli_bare STORE FROM TO (ISO dates, TO exclusive).
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STORE FROM TO\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select * from events where DateComplete >= ? and DateComplete < ? "
                           "order by UserID collate nocase, DateComplete, TimeStart",
                           -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_bind_text(s, 1, argv[2], -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, argv[3], -1, SQLITE_STATIC);
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            const unsigned char* text = sqlite3_column_text(s, i);
            if (i)
                std::fputc('\t', stdout);
            if (text)
                std::fputs(reinterpret_cast<const char*>(text), stdout);
        }
        std::fputc('\n', stdout);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
