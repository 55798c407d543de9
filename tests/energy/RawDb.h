/*
 * Runs SQL on a database file directly through the SQLite C API and returns results as plain text
 * that a test can compare. The constructor leaves either an open handle or, after reporting a test
 * failure, a null one; exec() then fails again, while rows() gives an empty list and one() its
 * placeholder.
 */
#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

// A second connection to an energy database, for arranging old files and checking what the store wrote.
class RawDb {
public:
    explicit RawDb(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
            // The message has to be read before the close, as it belongs to the handle. SQLite can
            // hand back a handle even when opening fails, so it is closed here, and nulling it
            // keeps the destructor from closing it twice.
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db_);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql)
    {
        ASSERT_NE(db_, nullptr);
        char* error = nullptr;
        const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(code, SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }
    // Every row, its columns joined by "|", NULL as "NULL".
    std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> out;
        if (!db_) return out;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        // The statement stays null when preparing fails, so the loop is skipped.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (c > 0) row += "|";
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row += text ? text : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }
    // The first row, or "<none>".
    std::string one(const std::string& sql)
    {
        const auto all = rows(sql);
        return all.empty() ? std::string("<none>") : all.front();
    }

private:
    sqlite3* db_ = nullptr;
};
