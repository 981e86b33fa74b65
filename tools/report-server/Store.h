#pragma once
// The stored reports: one row each, written whole in one transaction with its picture, ids from
// the database (larger is newer). SQLite in a folder by default; PostgreSQL when receivers on
// several machines share one database. Both are thread-safe, and several receivers may use one
// store at once.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Report.h"

namespace reportserver {

/// A report read back from the store.
struct StoredReport {
    long long id = 0;
    long long receivedMs = 0;  ///< when it arrived, milliseconds since 1970 (UTC)
    bool hasPicture = false;
    Report report;             ///< screenshotBase64 stays empty: the picture stands for it
};

/// Which reports to list: newest first, at most `limit`, only those older than `before` or only
/// those newer than `after` (0: no bound), and only those whose e-mail or description holds
/// `text` (any case), when it is given.
struct ReportQuery {
    size_t limit = 50;
    long long before = 0;
    long long after = 0;
    std::string text;
};

/// One page of reports read at one moment: those the query asks for, how many there are (that
/// hold its text), and whether there are newer and older ones beyond those shown.
struct ReportPage {
    std::vector<StoredReport> reports;
    long long total = 0;
    bool newer = false;
    bool older = false;
};

/// What a store could not do (its reason, never a secret); nothing was half done.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReportStore {
public:
    virtual ~ReportStore() = default;
    /// Stores the report whole (its XML as it came, its values, its decoded picture, which may
    /// be empty) and gives its id; throws StoreError, having stored nothing, when it cannot.
    virtual long long add(const std::string& xml, const Report& report, const std::string& picture,
                          long long receivedMs) = 0;
    /// The reports the query asks for, newest first.
    virtual std::vector<StoredReport> list(const ReportQuery& query = {}) const = 0;
    /// How many reports there are (those that hold `text`, when given).
    virtual long long count(const std::string& text = {}) const = 0;
    /// The page the query asks for, in one read.
    virtual ReportPage page(const ReportQuery& query) const = 0;
    virtual std::optional<StoredReport> find(long long id) const = 0;
    /// The picture of a report; nothing for an unknown id or a report without one.
    virtual std::optional<std::string> picture(long long id) const = 0;
    /// The XML of a report as it arrived.
    virtual std::optional<std::string> xml(long long id) const = 0;
    /// Deletes a report; false when there was none with that id.
    virtual bool remove(long long id) = 0;
    /// Throws StoreError when the store cannot be read now.
    virtual void check() const = 0;
    /// Which store this is and where, for the log: a file, or a database with no password.
    virtual std::string describe() const = 0;
};

/// The SQLite store in `folder` (made when missing): the file "reports.sqlite3". When the file is
/// new, the reports of the older layout in that folder (a folder "report-N" each) are imported
/// once, keeping their numbers; `note` then says how many. Throws StoreError when the folder or
/// the file cannot be made or opened.
std::unique_ptr<ReportStore> openSqliteStore(const std::string& folder, std::string& note);
/// The PostgreSQL store in the database a "postgresql://" URI names; the table is made when
/// missing. Throws StoreError when the database cannot be reached.
std::unique_ptr<ReportStore> openPostgresStore(const std::string& uri);
/// Whether the text names a PostgreSQL database ("postgresql://" or "postgres://").
bool isPostgresUri(const std::string& text);

// Shared by both stores --------------------------------------------------------------------------

/// The file of the SQLite store in a folder.
inline constexpr const char* kSqliteFile = "reports.sqlite3";
/// A page from the store's own list and count, which read one snapshot.
ReportPage readPage(const ReportQuery& query, const std::function<std::vector<StoredReport>(const ReportQuery&)>& list,
                    const std::function<long long(const std::string&)>& count);
/// The XML as a store keeps it: without the picture's base64 when that is the picture encoded
/// again, as the game's always is (the picture is kept once, not twice), and `at` then says where
/// it goes back; else the XML whole, and `at` is -1.
std::string xmlToKeep(const std::string& xml, const Report& report, const std::string& picture, long long& at);
/// The XML as it came, from what xmlToKeep() kept.
std::string xmlAsItCame(const std::string& kept, long long at, const std::string& picture);
/// `text` as a LIKE pattern that matches it anywhere, its own "%", "_" and "\" taken literally
/// (with "\" as the escape character).
std::string likePattern(const std::string& text);

}  // namespace reportserver
