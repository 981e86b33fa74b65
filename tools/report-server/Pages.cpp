// The receiver's HTML pages: the paged index with search, a page per report, the delete question.
#include "Pages.h"

#include <pugixml.hpp>

#include <sstream>

#include "Text.h"
#include "Times.h"

namespace reportserver {

namespace {

/// Descriptions longer than this are cut on the index; the report's own page shows them whole.
constexpr size_t kIndexDescriptionBytes = 600;

// Narrow screens stack the picture over the values and the values over their labels; long
// unbroken texts (addresses, pasted links) wrap anywhere rather than widen the page.
constexpr const char* kStyle =
    "*{box-sizing:border-box}"
    "body{font-family:sans-serif;margin:0;background:#f4f6f8;color:#222;line-height:1.4}"
    "header{background:#24527a;color:#fff;padding:.8em 1em}"
    "header a{color:#fff}"
    "h1{font-size:1.3em;margin:0 0 .5em}"
    "main{padding:1em;max-width:72em;margin:0 auto}"
    "form.search{display:flex;flex-wrap:wrap;gap:.5em}"
    "form.search input{flex:1 1 12em;min-width:0;padding:.4em;font-size:1em}"
    "form.search button,.button{padding:.4em .9em;font-size:1em}"
    ".report{display:flex;flex-wrap:wrap;gap:1em;background:#fff;border-radius:8px;padding:1em;"
    "margin-bottom:1em;box-shadow:0 1px 3px #0002}"
    ".report img{display:block;width:160px;height:auto;aspect-ratio:auto 2/3;border:1px solid #ccc;background:#eee}"
    ".nopicture{width:160px;height:240px;display:flex;align-items:center;justify-content:center;"
    "background:#eee;color:#777}"
    "dl{flex:1 1 18em;min-width:0;display:grid;grid-template-columns:max-content minmax(0,1fr);gap:.3em 1em;margin:0}"
    "dt{font-weight:bold;color:#555}"
    "dd{margin:0;white-space:pre-wrap;overflow-wrap:anywhere;min-width:0}"
    "nav.pages{display:flex;flex-wrap:wrap;justify-content:space-between;gap:1em;margin:1em 0}"
    ".note{color:#555;font-size:.9em}"
    ".notice{background:#fff6d5;padding:.6em 1em;border-radius:6px}"
    ".full img{max-width:100%;height:auto;border:1px solid #ccc}"
    "pre{background:#fff;padding:1em;border-radius:6px;white-space:pre-wrap;overflow-wrap:anywhere}"
    ".danger{background:#b3261e;color:#fff;border:0;border-radius:4px}"
    "@media (max-width:32em){dl{grid-template-columns:minmax(0,1fr)}dt{margin-top:.4em}}";

// Gives everything up to and including the opening body tag, so each page function has to close
// body and html itself. The title is escaped here and must come in as plain text, or it would be
// escaped twice.
std::string head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + htmlEscaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head><body>\n";
}

// Shortens UTF-8 text to at most `bytes` bytes plus the ellipsis, which adds three bytes of its
// own. Text that fits comes back unchanged, so a limit of npos means no cut.
std::string cut(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte left out. If it continues a character, the cut moves back to
    // that character's first byte: with a limit of 600 and a two-byte letter at 599 and 600, end
    // becomes 599 and the whole letter goes. Cutting inside it would leave invalid UTF-8 in the
    // page.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole characters
    return text.substr(0, end) + "…";
}

// The value is escaped here, so callers pass it raw. The label is not, so it must be fixed text
// from the code.
void row(std::string& html, const char* label, const std::string& value) {
    html += std::string("<dt>") + label + "</dt><dd>" + htmlEscaped(value) + "</dd>";
}

/// The values every view of a report shows.
void values(std::string& html, const StoredReport& r, size_t descriptionBytes) {
    row(html, "Received", utcText(r.receivedMs));
    row(html, "E-mail", r.report.email);
    // The index and the delete question pass kIndexDescriptionBytes; the report's own page passes
    // npos to show the text whole.
    row(html, "Description", cut(r.report.description, descriptionBytes));
    // The arrival time goes along because the device's offset from UTC is judged against it.
    row(html, "Device time", deviceTimeText(r.report.deviceDateTime, r.receivedMs));
    row(html, "System", r.report.osData);
    row(html, "Game version", r.report.gameVersion);
}

// Builds a link that is ready to stand in an href, hence the escaped ampersand after the search.
// For the search "abc", the bound "before" and id 120 it gives /?q=abc&amp;before=120, which the
// browser reads with a plain ampersand. The search must be percent-encoded, or an ampersand or
// quote in it would end the parameter or the attribute.
std::string indexLink(const std::string& search, const char* bound, long long id) {
    std::string link = "/?";
    if (!search.empty()) link += "q=" + percentEncoded(search) + "&amp;";
    return link + bound + "=" + std::to_string(id);
}

/// The XML as it came, laid out, with the picture's base64 (already shown as the picture) left out.
std::string shownXml(const std::string& xml) {
    pugi::xml_document doc;
    // XML that does not parse is still shown, as raw text cut at 64 KiB, rather than failing the
    // page.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8)) {
        return cut(xml, 64 * 1024);
    }
    // Matched by local name, so a namespace prefix on the element makes no difference. With no
    // such element the node is empty and the step is skipped.
    if (pugi::xml_node base64 = doc.select_node("//*[local-name()='ScreenShotBase64']").node()) {
        // The length is taken before the text is replaced, as set() overwrites it. Only the parsed
        // copy changes, not `xml`. An empty element stays empty, so no note about a picture
        // appears for it.
        const size_t length = std::string(base64.text().get()).size();
        if (length > 0) base64.text().set(("… " + std::to_string(length) + " characters of base64: the picture above …").c_str());
    }
    std::ostringstream out;
    // The flag keeps pugixml from adding a declaration of its own; one that came with the report
    // was parsed as a node and is still written.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    return out.str();
}

}  // namespace

std::string reportPath(long long id) { return "/reports/" + std::to_string(id); }
// Built on reportPath(), so the two move together. The ids are numbers and need no escaping in the
// links.
std::string picturePath(long long id) { return reportPath(id) + "/picture.png"; }

// Writes the page from the view alone, in the order the reports are given. Zero in `deleted`,
// `newer` or `older` means there is nothing to say or link to, so a real id has to be above zero.
std::string indexPage(const IndexView& view) {
    std::string html = head("Feedback reports");
    // During a search this count is the number found, not the number stored. The search text
    // returns to its box through an attribute value, so it is escaped.
    html += "<header><h1>Feedback reports (" + std::to_string(view.total) + ")</h1>"
            "<form class=\"search\" method=\"get\" action=\"/\"><input type=\"search\" name=\"q\" value=\"" +
            htmlEscaped(view.search) + "\" placeholder=\"E-mail or text\" aria-label=\"Search by e-mail or text\">"
            "<button type=\"submit\">Search</button></form></header>\n<main>\n";
    if (view.playable) html += "<p class=\"play\"><a href=\"/play/\">Play the game in this browser</a> (shake, or press S, to send a report)</p>\n";
    if (view.deleted > 0) html += "<p class=\"notice\">Report " + std::to_string(view.deleted) + " was deleted.</p>\n";
    if (!view.search.empty()) {
        html += "<p>" + std::to_string(view.total) + (view.total == 1 ? " report holds" : " reports hold") + " “" +
                htmlEscaped(view.search) + "”. <a href=\"/\">Show all</a></p>\n";
    }
    // An empty search result adds nothing here, because the line above already says that 0 reports
    // hold the text.
    if (view.reports.empty()) html += view.search.empty() ? "<p>No report has arrived yet.</p>\n" : "";
    for (const StoredReport& r : view.reports) {
        const std::string id = std::to_string(r.id);
        html += "<div class=\"report\" id=\"report-" + id + "\"><a href=\"" + reportPath(r.id) + "\">";
        // Pictures load as they are scrolled near, so a long index does not fetch them all at
        // once.
        html += r.hasPicture ? "<img loading=\"lazy\" alt=\"screenshot of report " + id + "\" src=\"" + picturePath(r.id) + "\">"
                             : "<div class=\"nopicture\">no picture</div>";
        html += "</a><dl><dt>Report</dt><dd><a href=\"" + reportPath(r.id) + "\">" + id + "</a></dd>";
        values(html, r, kIndexDescriptionBytes);
        html += "</dl></div>\n";
    }
    html += "<nav class=\"pages\">";
    // The links carry an id, not a page number, so reports arriving meanwhile do not shift the
    // pages. If the page shows 90 down to 41 with more on both sides, newer is 90 and gives
    // after=90, and older is 41 and gives before=41. "Newest" drops the bound but keeps the
    // search. Without newer reports an empty span takes the place, since the row spreads its
    // children apart and a lone "Older" link would otherwise sit on the left.
    html += view.newer > 0 ? "<span><a href=\"/" + std::string(view.search.empty() ? "" : "?q=" + percentEncoded(view.search)) +
                                 "\">Newest</a> · <a href=\"" + indexLink(view.search, "after", view.newer) + "\">← Newer</a></span>"
                           : "<span></span>";
    if (view.older > 0) html += "<a href=\"" + indexLink(view.search, "before", view.older) + "\">Older →</a>";
    html += "</nav>\n<p class=\"note\">Times are UTC. A device time is the device's own clock, with its offset "
            "from UTC as judged by when the report arrived (the game always writes -05:00).</p>\n</main></body></html>\n";
    return html;
}

// Takes the XML beside the report because the page shows fields from the one and the laid-out
// source from the other.
std::string reportPage(const StoredReport& r, const std::string& xml) {
    const std::string id = std::to_string(r.id);
    std::string html = head("Feedback report " + id);
    html += "<header><h1>Feedback report " + id + "</h1><a href=\"/\">← All reports</a></header>\n<main>\n<dl>";
    values(html, r, std::string::npos);
    row(html, "Hardware", r.report.hardwareData);
    row(html, "More details", r.report.moreDetails);
    row(html, "Namespace", r.report.namespaceUri);
    html += "</dl>\n<h2>Picture</h2>\n";
    html += r.hasPicture ? "<p class=\"full\"><a href=\"" + picturePath(r.id) + "\"><img alt=\"screenshot of report " + id +
                               "\" src=\"" + picturePath(r.id) + "\"></a></p>\n"
                         : "<p>The report came without a picture.</p>\n";
    // Escaping comes after shownXml(), which needs real markup to parse; escaped last, the tags
    // show as text.
    html += "<h2>XML</h2>\n<p><a href=\"" + reportPath(r.id) + "/report.xml\">The whole XML as it came</a></p>\n<pre>" +
            htmlEscaped(shownXml(xml)) + "</pre>\n";
    // Leads to the question page by a plain link; the deletion itself takes the POST from there.
    html += "<p><a class=\"button\" href=\"" + reportPath(r.id) + "/delete\">Delete this report…</a></p>\n</main></body></html>\n";
    return html;
}

// The form posts to the same path that shows this question, so following a link, or a browser
// fetching it ahead, deletes nothing. The description is cut as on the index, enough to recognise
// the report.
std::string deletePage(const StoredReport& r) {
    const std::string id = std::to_string(r.id);
    std::string html = head("Delete feedback report " + id);
    html += "<header><h1>Delete feedback report " + id + "?</h1></header>\n<main>\n<dl>";
    values(html, r, kIndexDescriptionBytes);
    html += "</dl>\n<p>The report and its picture are gone for good once deleted.</p>\n"
            "<form method=\"post\" action=\"" + reportPath(r.id) + "/delete\"><button class=\"button danger\" "
            "type=\"submit\">Delete report " + id + "</button> <a href=\"" + reportPath(r.id) + "\">Keep it</a></form>\n"
            "</main></body></html>\n";
    return html;
}

}  // namespace reportserver
