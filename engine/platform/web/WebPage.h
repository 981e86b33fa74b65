#pragma once
// The page's functions the web platform calls (library_splashkin.js) and the entry points the
// page calls back, in C; and their C++ helpers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
// Strings returned are malloc'd; the helpers below take them over.
char* splashkin_web_language();
char* splashkin_web_query(const char* name);
void splashkin_web_viewport(double* width, double* height);
void splashkin_web_place_canvas(const char* selector, double x, double y, double width, double height);
void splashkin_web_log(const char* line);
int splashkin_web_java(int kind, const char* className, const char* method, const char* signature);
void splashkin_web_notice(const char* text, const char* title);
void splashkin_web_status(const char* text);
int splashkin_web_open(const char* url);
uint8_t* splashkin_web_storage_read(const char* key, int* size);
int splashkin_web_storage_write(const char* key, const uint8_t* data, int size);
void splashkin_web_fetch_start(int id, const char* url, const char* method, const char* headers, const uint8_t* body,
                               int bodySize, double connectMs, double transferMs, double maxBytes);
void splashkin_web_fetch_abandon_all();
void splashkin_web_watch_history();
void splashkin_web_watch_gestures();
void splashkin_web_text_field(int mode);
}

namespace engine::web {

/// Takes over a string the page malloc'd (null gives "").
std::string takeString(char* text);
/// A setting of the page's query ("" when absent).
std::string pageQuery(const char* name);
/// The bytes kept under the key in the browser's storage, or nothing.
std::optional<std::vector<uint8_t>> storageRead(const std::string& key);
/// false when storage refused them (full, disabled); logged by the page.
bool storageWrite(const std::string& key, const std::vector<uint8_t>& bytes);
bool storageRemove(const std::string& key);

}  // namespace engine::web
