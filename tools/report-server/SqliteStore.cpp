// The SQLite store: one file in the store folder with a write-ahead journal, so that page views
// read beside the one writer without waiting for it; a trigram index serves the search.
#include <sqlite3.h>

#include <filesystem>
#include <algorithm>
#include <mutex>
#include <type_traits>
#include <system_error>
#include <variant>

#include "LegacyFolders.h"
#include "Store.h"
#include "Text.h"

namespace reportserver {

namespace {

namespace fs = std::filesystem;

/// How long a connection waits for another receiver's write before giving up.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kSchemaVersion = 1;
/// Searches shorter than this cannot use the trigram index and scan the reports instead.
constexpr size_t kTrigram = 3;

// The large values come last, so that listing reads past none of them.
constexpr const char* kSchema = R"(
CREATE TABLE reports (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  received_ms INTEGER NOT NULL,
  email TEXT NOT NULL,
  description TEXT NOT NULL,
  os_data TEXT NOT NULL,
  hardware_data TEXT NOT NULL,
  device_time TEXT NOT NULL,
  more_details TEXT NOT NULL,
  game_version TEXT NOT NULL,
  namespace TEXT NOT NULL,
  has_picture INTEGER NOT NULL,
  xml BLOB NOT NULL,
  picture BLOB);
CREATE VIRTUAL TABLE reports_search USING fts5(email, description, content='reports', content_rowid='id',
                                               tokenize='trigram');
CREATE TRIGGER reports_search_add AFTER INSERT ON reports BEGIN
  INSERT INTO reports_search(rowid, email, description) VALUES (new.id, new.email, new.description);
END;
CREATE TRIGGER reports_search_remove AFTER DELETE ON reports BEGIN
  INSERT INTO reports_search(reports_search, rowid, email, description)
  VALUES ('delete', old.id, old.email, old.description);
END;
)";
constexpr const char* kListColumns =
    "id, received_ms, email, description, os_data, hardware_data, device_time, more_details, game_version, "
    "namespace, has_picture";
constexpr const char* kInsert =
    "INSERT INTO reports (id, received_ms, email, description, os_data, hardware_data, device_time, more_details, "
    "game_version, namespace, has_picture, xml, picture) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

class Connection {
public:
    explicit Connection(const std::string& path) : path_(path) {
        const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StoreError("cannot open " + path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);
        // Every stored report is on the disk before the game is told so.
        exec("PRAGMA synchronous = FULL");
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail("");
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw StoreError((what.empty() ? "" : what + ": ") + path_ + ": " + sqlite3_errmsg(db_));
    }
    void rollbackIfOpen() {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

using Value = std::variant<long long, std::string>;

class Statement {
public:
    Statement(Connection& c, const std::string& sql) : c_(c) {
        if (sqlite3_prepare_v2(c.get(), sql.c_str(), static_cast<int>(sql.size()), &s_, nullptr) != SQLITE_OK) c.fail("");
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(long long v) { return check(sqlite3_bind_int64(s_, next_++, v)); }
    Statement& bind(const std::string& text) {
        return check(sqlite3_bind_text(s_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    Statement& bind(const Value& v) {
        return std::holds_alternative<long long>(v) ? bind(std::get<long long>(v)) : bind(std::get<std::string>(v));
    }
    /// Bytes as a blob; nothing at all as NULL when `nullWhenEmpty`.
    Statement& bindBlob(const std::string& bytes, bool nullWhenEmpty = false) {
        if (nullWhenEmpty && bytes.empty()) return check(sqlite3_bind_null(s_, next_++));
        return check(sqlite3_bind_blob64(s_, next_++, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
    /// One step; true when it gave a row.
    bool step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        c_.fail("");
    }
    long long integer(int column) const { return sqlite3_column_int64(s_, column); }
    bool isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
    std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(s_, column);
        const int size = sqlite3_column_bytes(s_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    Statement& check(int rc) {
        if (rc != SQLITE_OK) c_.fail("");
        return *this;
    }
    Connection& c_;
    sqlite3_stmt* s_ = nullptr;
    int next_ = 1;
};

/// A row of kListColumns.
StoredReport rowReport(const Statement& s) {
    StoredReport r;
    r.id = s.integer(0);
    r.receivedMs = s.integer(1);
    Report& p = r.report;
    std::string* texts[] = {&p.email, &p.description, &p.osData, &p.hardwareData, &p.deviceDateTime,
                            &p.moreDetails, &p.gameVersion, &p.namespaceUri};
    for (int i = 0; i < 8; ++i) *texts[i] = s.bytes(2 + i);
    r.hasPicture = s.integer(10) != 0;
    return r;
}

size_t codePoints(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

/// The condition (with its values) that picks the reports holding `text`: through the trigram
/// index when the text is long enough, else by reading every row.
std::string searchCondition(const std::string& text, std::vector<Value>& values) {
    if (codePoints(text) >= kTrigram) {
        std::string phrase = "\"";
        for (char c : text) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        values.emplace_back(phrase + "\"");
        return "id IN (SELECT rowid FROM reports_search WHERE reports_search MATCH ?)";
    }
    values.emplace_back(likePattern(text));
    values.emplace_back(likePattern(text));
    return "(email LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')";
}

class SqliteStore final : public ReportStore {
public:
    SqliteStore(const std::string& folder, std::string& note) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            throw StoreError("cannot make the store folder " + folder + (ec ? ": " + ec.message() : ""));
        }
        path_ = (fs::absolute(folder, ec) / kSqliteFile).lexically_normal().string();
        writer_ = std::make_unique<Connection>(path_);
        writer_->exec("PRAGMA journal_mode = WAL");
        // Made once, by whichever receiver comes first: the schema and the import.
        writer_->exec("BEGIN IMMEDIATE");
        try {
            Statement version(*writer_, "PRAGMA user_version");
            version.step();
            const long long made = version.integer(0);
            if (made > kSchemaVersion) throw StoreError(path_ + " was made by a newer receiver");
            if (made == 0) {
                writer_->exec(kSchema);
                note = importFolders(folder);
                writer_->exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            }
            writer_->exec("COMMIT");
        } catch (const StoreError&) {
            writer_->rollbackIfOpen();
            throw;
        }
    }

    long long add(const std::string& xml, const Report& report, const std::string& picture, long long receivedMs) override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        try {
            writer_->exec("BEGIN IMMEDIATE");
            insert(0, xml, report, picture, receivedMs);
            const long long id = sqlite3_last_insert_rowid(writer_->get());
            writer_->exec("COMMIT");
            return id;
        } catch (const StoreError& e) {
            writer_->rollbackIfOpen();
            throw StoreError(std::string("cannot store the report: ") + e.what());
        }
    }

    std::vector<StoredReport> list(const ReportQuery& query) const override {
        std::vector<Value> values;
        std::string sql = std::string("SELECT ") + kListColumns + " FROM reports WHERE 1";
        if (query.before > 0) sql += " AND id < ?", values.emplace_back(query.before);
        if (query.after > 0) sql += " AND id > ?", values.emplace_back(query.after);
        if (!query.text.empty()) sql += " AND " + searchCondition(query.text, values);
        sql += query.after > 0 ? " ORDER BY id ASC LIMIT ?" : " ORDER BY id DESC LIMIT ?";
        values.emplace_back(static_cast<long long>(query.limit));
        return read([&](Connection& c) {
            Statement s(c, sql);
            for (const Value& v : values) s.bind(v);
            std::vector<StoredReport> out;
            while (s.step()) out.push_back(rowReport(s));
            if (query.after > 0) std::reverse(out.begin(), out.end());
            return out;
        });
    }

    long long count(const std::string& text) const override {
        std::vector<Value> values;
        std::string sql = "SELECT count(*) FROM reports";
        if (!text.empty()) sql += " WHERE " + searchCondition(text, values);
        return read([&](Connection& c) {
            Statement s(c, sql);
            for (const Value& v : values) s.bind(v);
            s.step();
            return s.integer(0);
        });
    }

    std::optional<StoredReport> find(long long id) const override {
        return read([&](Connection& c) -> std::optional<StoredReport> {
            Statement s(c, std::string("SELECT ") + kListColumns + " FROM reports WHERE id = ?");
            s.bind(id);
            if (!s.step()) return std::nullopt;
            return rowReport(s);
        });
    }

    std::optional<std::string> picture(long long id) const override { return column("picture", id); }
    std::optional<std::string> xml(long long id) const override { return column("xml", id); }

    bool remove(long long id) override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        Statement s(*writer_, "DELETE FROM reports WHERE id = ?");
        s.bind(id);
        s.step();
        return sqlite3_changes(writer_->get()) > 0;
    }

    void check() const override {
        read([](Connection& c) {
            Statement s(c, "SELECT count(*) FROM sqlite_master");
            s.step();
            return 0;
        });
    }

    std::string describe() const override { return "SQLite " + path_; }

private:
    /// Runs `f` on a reader connection of the pool (a new one when all are in use).
    template <class F>
    auto read(F&& f) const -> std::invoke_result_t<F&, Connection&> {
        std::unique_ptr<Connection> c;
        {
            std::lock_guard<std::mutex> lock(poolMutex_);
            if (!readers_.empty()) {
                c = std::move(readers_.back());
                readers_.pop_back();
            }
        }
        if (!c) c = std::make_unique<Connection>(path_);
        struct Return {
            const SqliteStore& store;
            std::unique_ptr<Connection>& c;
            ~Return() {
                std::lock_guard<std::mutex> lock(store.poolMutex_);
                store.readers_.push_back(std::move(c));
            }
        } back{*this, c};
        return f(*c);
    }

    std::optional<std::string> column(const char* name, long long id) const {
        return read([&](Connection& c) -> std::optional<std::string> {
            Statement s(c, std::string("SELECT ") + name + " FROM reports WHERE id = ?");
            s.bind(id);
            if (!s.step() || s.isNull(0)) return std::nullopt;
            return s.bytes(0);
        });
    }

    /// One row, inside the writer's open transaction; id 0 lets the database choose it.
    void insert(long long id, const std::string& xml, const Report& r, const std::string& picture, long long receivedMs) {
        Statement s(*writer_, kInsert);
        if (id > 0) s.bind(id);
        else s.bindBlob({}, true);
        s.bind(receivedMs);
        for (const std::string* text : {&r.email, &r.description, &r.osData, &r.hardwareData, &r.deviceDateTime,
                                        &r.moreDetails, &r.gameVersion, &r.namespaceUri}) {
            s.bind(validUtf8(*text));
        }
        s.bind(static_cast<long long>(!picture.empty()));
        s.bindBlob(xml);
        s.bindBlob(picture, true);
        s.step();
    }

    /// The reports of the older layout in the folder, inside the schema's transaction.
    std::string importFolders(const std::string& folder) {
        size_t imported = 0;
        const std::vector<std::string> unread = forEachLegacyReport(folder, [&](LegacyReport&& r) {
            insert(r.id, r.xml, r.report, r.picture, r.receivedMs);
            ++imported;
        });
        if (imported == 0 && unread.empty()) return {};
        std::string note = "imported " + std::to_string(imported) + " report" + (imported == 1 ? "" : "s") +
                           " from the report folders in " + folder + " (the folders are left as they were)";
        if (!unread.empty()) {
            note += "; not imported:";
            for (const std::string& u : unread) note += " " + u;
        }
        return note;
    }

    std::string path_;
    mutable std::mutex writeMutex_;
    std::unique_ptr<Connection> writer_;
    mutable std::mutex poolMutex_;
    mutable std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace

std::unique_ptr<ReportStore> openSqliteStore(const std::string& folder, std::string& note) {
    return std::make_unique<SqliteStore>(folder, note);
}

}  // namespace reportserver
