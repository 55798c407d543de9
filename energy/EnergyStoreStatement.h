#pragma once

// Private to the energy store's sources: one compiled statement, finalized on every path.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace energy {

namespace detail {

// True for the codes SQLite gives a damaged file or one that is no database (also as extended codes).
inline bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Keeps the first damage code seen in *damage, when there is somewhere to keep it.
inline void noteDamage(int* damage, int code)
{
    if (damage != nullptr && isDamage(code) && *damage == SQLITE_OK) *damage = code;
}

// Compiles sql on db; null when db is null or the text does not compile (damage noted as Statement says).
inline sqlite3_stmt* compile(sqlite3* db, int* damage, const char* sql, unsigned flags = 0)
{
    if (db == nullptr) return nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr) == SQLITE_OK) return statement;
    noteDamage(damage, sqlite3_extended_errcode(db));
    sqlite3_finalize(statement);
    return nullptr;
}

// The compiled statements of one connection, kept for the writes every sampling tick repeats: compiling one costs
// more than running it. Keyed by the text's address, so only texts with a fixed address (the constants of the
// store's sources) belong here. clear() before the connection closes.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Whether sql's kept statement is in use now.
    bool lent(const char* sql) const
    {
        const auto it = entries_.find(sql);
        return it != entries_.end() && it->second.lent;
    }
    // The kept statement for sql on db, compiled on first use; null when it does not compile.
    sqlite3_stmt* lend(sqlite3* db, int* damage, const char* sql)
    {
        if (db != db_) {
            clear();
            db_ = db;
        }
        Entry& entry = entries_[sql];
        if (entry.statement == nullptr) entry.statement = compile(db, damage, sql, SQLITE_PREPARE_PERSISTENT);
        if (entry.statement == nullptr) {
            entries_.erase(sql);
            return nullptr;
        }
        entry.lent = true;
        return entry.statement;
    }
    // Back from a lend, reset: no read stays open and no value stays bound. One that a clear() finalized while it
    // was out is gone already.
    void giveBack(const char* sql, sqlite3_stmt* statement)
    {
        const auto it = entries_.find(sql);
        if (it == entries_.end() || it->second.statement != statement) return;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        it->second.lent = false;
    }
    void clear()
    {
        for (auto& [sql, entry] : entries_)
            sqlite3_finalize(entry.statement);
        entries_.clear();
        db_ = nullptr;
    }

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
    };
    std::unordered_map<const char*, Entry> entries_;
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    // Compiles sql on db; valid() is false when db is null or the text does not compile. damage (may be null)
    // receives SQLITE_CORRUPT or SQLITE_NOTADB when compiling or stepping meets a damaged file.
    Statement(sqlite3* db, int* damage, const char* sql) : statement_(compile(db, damage, sql)), damage_(damage) {}
    // The same from cache, where sql (a text of fixed address) stays compiled between uses; a statement already in
    // use there is compiled afresh.
    Statement(StatementCache& cache, sqlite3* db, int* damage, const char* sql) : damage_(damage)
    {
        if (db == nullptr) return;
        if (cache.lent(sql)) {
            statement_ = compile(db, damage, sql);
            return;
        }
        statement_ = cache.lend(db, damage, sql);
        if (statement_ == nullptr) return;
        cache_ = &cache;
        sql_ = sql;
    }
    ~Statement()
    {
        if (cache_ != nullptr)
            cache_->giveBack(sql_, statement_);
        else
            sqlite3_finalize(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    void bindInt64(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void bindInt(int index, int value) { sqlite3_bind_int(statement_, index, value); }
    void bindDouble(int index, double value) { sqlite3_bind_double(statement_, index, value); }
    void bindNull(int index) { sqlite3_bind_null(statement_, index); }
    void bindText(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement_, index, utf8.constData(), -1, SQLITE_TRANSIENT);
    }
    // Absent and empty texts are both stored as NULL.
    void bindOptionalText(int index, const std::optional<QString>& text)
    {
        if (text && !text->isEmpty())
            bindText(index, *text);
        else
            bindNull(index);
    }
    void bindOptionalInt(int index, const std::optional<int>& value)
    {
        if (value)
            bindInt(index, *value);
        else
            bindNull(index);
    }
    void bindOptionalDouble(int index, const std::optional<double>& value)
    {
        if (value)
            bindDouble(index, *value);
        else
            bindNull(index);
    }

    bool next() { return step() == SQLITE_ROW; }
    // One step; its result code.
    int step()
    {
        const int rc = sqlite3_step(statement_);
        noteDamage(damage_, rc);
        return rc;
    }

    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    int intAt(int column) const { return sqlite3_column_int(statement_, column); }
    std::int64_t int64At(int column) const { return sqlite3_column_int64(statement_, column); }
    double doubleAt(int column) const { return sqlite3_column_double(statement_, column); }
    std::optional<QString> textAt(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        if (text == nullptr) return std::nullopt;
        return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
    }
    std::optional<int> optionalIntAt(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<int>(intAt(column));
    }
    std::optional<double> optionalDoubleAt(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<double>(doubleAt(column));
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int* damage_ = nullptr;
    StatementCache* cache_ = nullptr;
    const char* sql_ = nullptr;
};

// Whole Unix seconds, the fraction dropped toward zero (also before 1970).
inline std::int64_t unixSeconds(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    return ms / 1000; // C++ integer division truncates toward zero
}

// The hourly summary's hours: UTC, the start of the hour holding ts (also before 1970).
inline constexpr std::int64_t kHourSeconds = 3600;
inline std::int64_t hourOf(std::int64_t ts)
{
    return ts - ((ts % kHourSeconds) + kHourSeconds) % kHourSeconds;
}
// The same in SQL, over a column or expression named ts.
#define AMBREL_HOUR_OF_TS "(ts - ((ts % 3600) + 3600) % 3600)"

// The rows of samples the hourly summary holds: whole seconds in [-kSummaryTsLimit, kSummaryTsLimit]. No clock gives a
// time outside it, and near the 64-bit edges the hour's arithmetic overflows into a REAL that hourly_battery_ticks'
// INTEGER PRIMARY KEY rejects ("datatype mismatch"); a fractional REAL ts would likewise give a fractional hour. Such
// a row (another program wrote it) stays in samples, unsummarised, and leaves with the prune like any other.
inline constexpr std::int64_t kSummaryTsLimit = std::int64_t{1} << 62;
// The whole test in SQL; a statement that also bounds ts by parameters takes the range from them instead (clamped),
// since SQLite's planner uses only one range of an index and may pick this wide one.
#define AMBREL_SUMMARISED_TS "(typeof(ts) = 'integer' AND ts BETWEEN -4611686018427387904 AND 4611686018427387904)"
#define AMBREL_INTEGER_TS "typeof(ts) = 'integer'"

inline QDateTime dateOfSeconds(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace detail

} // namespace energy
