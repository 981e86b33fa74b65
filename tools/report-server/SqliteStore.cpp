// The SQLite store: one file in the store folder with a write-ahead journal, so that page views
// read beside the one writer without waiting for it; a trigram index serves the search.
#include <sqlite3.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <system_error>
#include <variant>

#include "LegacyFolders.h"
#include "Store.h"
#include "Text.h"

namespace reportserver {

namespace {

namespace fs = std::filesystem;

/// How long a connection waits for a lock another holds before giving up, and in what steps:
/// short ones, since readers hold theirs for a moment only (SQLite's own waits grow to 100 ms).
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyStepUs = 200;
constexpr int kSchemaVersion = 1;
/// Searches shorter than this cannot use the trigram index and scan the reports instead.
constexpr size_t kTrigram = 3;
/// After a write, the checkpointer waits this long for more before it copies them all back.
constexpr auto kCheckpointBatch = std::chrono::milliseconds(100);
/// Past this many pages in the journal, the writer waits for the rest to be copied back so that
/// the journal starts again from its beginning; else a long burst of uploads keeps it growing
/// (the checkpointer never catches up with the end) and every read looks through all of it.
constexpr int kJournalRestartPages = 8192;
/// The journal is cut back to this size when it starts again.
constexpr const char* kJournalLimit = "PRAGMA journal_size_limit = 67108864";

// A report's large values (its XML and picture) are in a table beside its row, written in the same
// transaction: listing then reads a few small pages, not a page or more per report. The number of
// reports is kept as they come and go, so that the index page need not count them.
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
  picture_at INTEGER NOT NULL);
CREATE TABLE report_data (
  id INTEGER PRIMARY KEY,
  xml BLOB NOT NULL,
  picture BLOB);
CREATE TRIGGER reports_data_remove AFTER DELETE ON reports BEGIN DELETE FROM report_data WHERE id = old.id; END;
CREATE TABLE report_count (n INTEGER NOT NULL);
INSERT INTO report_count VALUES (0);
CREATE TRIGGER reports_count_add AFTER INSERT ON reports BEGIN UPDATE report_count SET n = n + 1; END;
CREATE TRIGGER reports_count_remove AFTER DELETE ON reports BEGIN UPDATE report_count SET n = n - 1; END;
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
    "game_version, namespace, has_picture, picture_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertData = "INSERT INTO report_data (id, xml, picture) VALUES (?, ?, ?)";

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
        sqlite3_busy_handler(db_, &Connection::waitBriefly, nullptr);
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
    static int waitBriefly(void*, int waited) {
        if (waited * kBusyStepUs >= kBusyTimeoutMs * 1000) return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(kBusyStepUs));
        return 1;
    }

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
    // The values are bound where they are (no copy): each outlives the statement's steps.
    Statement& bind(const std::string& text) {
        return check(sqlite3_bind_text(s_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
    }
    Statement& bind(const Value& v) {
        return std::holds_alternative<long long>(v) ? bind(std::get<long long>(v)) : bind(std::get<std::string>(v));
    }
    /// Bytes as a blob; nothing at all as NULL when `nullWhenEmpty`.
    Statement& bindBlob(const std::string& bytes, bool nullWhenEmpty = false) {
        if (nullWhenEmpty && bytes.empty()) return check(sqlite3_bind_null(s_, next_++));
        return check(sqlite3_bind_blob64(s_, next_++, bytes.data(), bytes.size(), SQLITE_STATIC));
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

/// Copies the journal back into the database file on a thread of its own. Left to the connection
/// that commits, the copy would hold up every upload waiting behind that commit.
class Checkpointer {
public:
    explicit Checkpointer(const std::string& path) : connection_(path), thread_([this] { run(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void written() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (stopping_) return;
            wake_.wait_for(lock, kCheckpointBatch, [this] { return stopping_; });
            pending_ = false;
            lock.unlock();
            // Passive: it waits for no reader and no writer, and copies what they allow.
            sqlite3_wal_checkpoint_v2(connection_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    Connection connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    std::thread thread_;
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
        writer_->exec("PRAGMA wal_autocheckpoint = 0");  // the checkpointer's work
        writer_->exec(kJournalLimit);
        sqlite3_wal_hook(writer_->get(), &SqliteStore::committed, this);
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
        checkpointer_ = std::make_unique<Checkpointer>(path_);
    }

    long long add(const std::string& xml, const Report& report, const std::string& picture, long long receivedMs) override {
        const Row ready = row(0, xml, report, picture, receivedMs);
        std::lock_guard<std::mutex> lock(writeMutex_);
        try {
            writer_->exec("BEGIN IMMEDIATE");
            const long long id = insert(ready);
            writer_->exec("COMMIT");
            checkpointer_->written();
            if (journalPages_ > kJournalRestartPages) {
                sqlite3_wal_checkpoint_v2(writer_->get(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            }
            return id;
        } catch (const StoreError& e) {
            writer_->rollbackIfOpen();
            throw StoreError(std::string("cannot store the report: ") + e.what());
        }
    }

    std::vector<StoredReport> list(const ReportQuery& query) const override {
        return read([&](Connection& c) { return list(c, query); });
    }

    long long count(const std::string& text) const override {
        return read([&](Connection& c) { return count(c, text); });
    }

    ReportPage page(const ReportQuery& query) const override {
        return read([&](Connection& c) {
            // One read transaction: one snapshot, and one turn at the journal's locks, not four.
            c.exec("BEGIN");
            try {
                ReportPage page = readPage(
                    query, [&](const ReportQuery& q) { return list(c, q); }, [&](const std::string& t) { return count(c, t); });
                c.exec("COMMIT");
                return page;
            } catch (const StoreError&) {
                c.rollbackIfOpen();
                throw;
            }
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

    std::optional<std::string> picture(long long id) const override {
        return read([&](Connection& c) -> std::optional<std::string> {
            Statement s(c, "SELECT picture FROM report_data WHERE id = ?");
            s.bind(id);
            if (!s.step() || s.isNull(0)) return std::nullopt;
            return s.bytes(0);
        });
    }
    std::optional<std::string> xml(long long id) const override {
        return read([&](Connection& c) -> std::optional<std::string> {
            Statement s(c, "SELECT d.xml, r.picture_at, d.picture FROM reports r JOIN report_data d USING (id) WHERE id = ?");
            s.bind(id);
            if (!s.step()) return std::nullopt;
            return xmlAsItCame(s.bytes(0), s.integer(1), s.bytes(2));
        });
    }

    bool remove(long long id) override {
        std::lock_guard<std::mutex> lock(writeMutex_);
        Statement s(*writer_, "DELETE FROM reports WHERE id = ?");
        s.bind(id);
        s.step();
        checkpointer_->written();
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

    static std::vector<StoredReport> list(Connection& c, const ReportQuery& query) {
        std::vector<Value> values;
        std::string sql = std::string("SELECT ") + kListColumns + " FROM reports WHERE 1";
        if (query.before > 0) sql += " AND id < ?", values.emplace_back(query.before);
        if (query.after > 0) sql += " AND id > ?", values.emplace_back(query.after);
        if (!query.text.empty()) sql += " AND " + searchCondition(query.text, values);
        sql += query.after > 0 ? " ORDER BY id ASC LIMIT ?" : " ORDER BY id DESC LIMIT ?";
        values.emplace_back(static_cast<long long>(query.limit));
        Statement s(c, sql);
        for (const Value& v : values) s.bind(v);
        std::vector<StoredReport> out;
        while (s.step()) out.push_back(rowReport(s));
        if (query.after > 0) std::reverse(out.begin(), out.end());
        return out;
    }

    static long long count(Connection& c, const std::string& text) {
        std::vector<Value> values;
        const std::string sql = text.empty() ? "SELECT n FROM report_count"
                                             : "SELECT count(*) FROM reports WHERE " + searchCondition(text, values);
        Statement s(c, sql);
        for (const Value& v : values) s.bind(v);
        s.step();
        return s.integer(0);
    }

    /// A report's row made ready before the write begins, so that the one writer at a time
    /// spends its turn on writing alone.
    struct Row {
        long long id = 0;  ///< 0: the database chooses it
        long long receivedMs = 0;
        std::vector<std::string> texts;
        long long pictureAt = -1;
        std::string xml;
        const std::string* picture = nullptr;
    };

    static Row row(long long id, const std::string& xml, const Report& r, const std::string& picture, long long receivedMs) {
        Row row;
        row.id = id;
        row.receivedMs = receivedMs;
        for (const std::string* text : {&r.email, &r.description, &r.osData, &r.hardwareData, &r.deviceDateTime,
                                        &r.moreDetails, &r.gameVersion, &r.namespaceUri}) {
            row.texts.push_back(validUtf8(*text));
        }
        row.xml = xmlToKeep(xml, r, picture, row.pictureAt);
        row.picture = &picture;
        return row;
    }

    /// One report, inside the writer's open transaction; its id.
    long long insert(const Row& row) {
        Statement s(*writer_, kInsert);
        if (row.id > 0) s.bind(row.id);
        else s.bindBlob({}, true);
        s.bind(row.receivedMs);
        for (const std::string& text : row.texts) s.bind(text);
        s.bind(static_cast<long long>(!row.picture->empty()));
        s.bind(row.pictureAt);
        s.step();
        const long long id = sqlite3_last_insert_rowid(writer_->get());
        Statement data(*writer_, kInsertData);
        data.bind(id).bindBlob(row.xml).bindBlob(*row.picture, true);
        data.step();
        return id;
    }

    /// The reports of the older layout in the folder, inside the schema's transaction.
    std::string importFolders(const std::string& folder) {
        size_t imported = 0;
        const std::vector<std::string> unread = forEachLegacyReport(folder, [&](LegacyReport&& r) {
            insert(row(r.id, r.xml, r.report, r.picture, r.receivedMs));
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

    /// Told of every commit of the writer, with the pages in the journal then.
    static int committed(void* store, sqlite3*, const char*, int pages) {
        static_cast<SqliteStore*>(store)->journalPages_ = pages;
        return SQLITE_OK;
    }

    std::string path_;
    int journalPages_ = 0;  ///< under writeMutex_
    mutable std::mutex writeMutex_;
    std::unique_ptr<Connection> writer_;
    std::unique_ptr<Checkpointer> checkpointer_;
    mutable std::mutex poolMutex_;
    mutable std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace

std::unique_ptr<ReportStore> openSqliteStore(const std::string& folder, std::string& note) {
    return std::make_unique<SqliteStore>(folder, note);
}

}  // namespace reportserver
