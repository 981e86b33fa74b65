// The API's JSON: a report as id, times, texts and the URLs of its page and picture.
#include <jansson.h>

#include <memory>

#include "Pages.h"
#include "Text.h"
#include "Times.h"

namespace reportserver {

namespace {

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// Jansson rejects strings that are not valid UTF-8, so the value is put right first. The length is
// passed along, so a zero byte does not cut the text short.
json_t* text(const std::string& value) {
    const std::string valid = validUtf8(value);
    return json_stringn(valid.data(), valid.size());
}

// Returns a new reference that the caller must release or hand on. The _new setters take over the
// values given to them, so nothing here is released separately.
json_t* object(const StoredReport& r) {
    json_t* o = json_object();
    json_object_set_new(o, "id", json_integer(r.id));
    json_object_set_new(o, "received", text(utcIso(r.receivedMs)));
    json_object_set_new(o, "email", text(r.report.email));
    json_object_set_new(o, "text", text(r.report.description));
    json_object_set_new(o, "deviceTime", text(r.report.deviceDateTime));
    json_object_set_new(o, "system", text(r.report.osData));
    json_object_set_new(o, "version", text(r.report.gameVersion));
    json_object_set_new(o, "picture", r.hasPicture ? text(picturePath(r.id)) : json_null());
    json_object_set_new(o, "page", text(reportPath(r.id)));
    return o;
}

std::string dump(const Json& json) {
    // json_dumps allocates with malloc and returns null on failure, hence free as the deleter and
    // the "null" line below.
    std::unique_ptr<char, decltype(&free)> out(json_dumps(json.get(), JSON_COMPACT | JSON_PRESERVE_ORDER), &free);
    return out ? std::string(out.get()) + "\n" : std::string("null\n");
}

}  // namespace

std::string reportJson(const StoredReport& report) { return dump(Json(object(report), &json_decref)); }

std::string reportsJson(const std::vector<StoredReport>& reports, const std::string& next) {
    Json root(json_object(), &json_decref);
    json_t* list = json_array();
    for (const StoredReport& r : reports) json_array_append_new(list, object(r));
    // From here the root owns the list, and the list its reports, so releasing the root frees them
    // all.
    json_object_set_new(root.get(), "reports", list);
    // An empty next becomes JSON null, so the key is there in either case.
    json_object_set_new(root.get(), "next", next.empty() ? json_null() : text(next));
    return dump(root);
}

}  // namespace reportserver
