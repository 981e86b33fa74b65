#pragma once
// The game's web page served at /play/ to anyone, as players get it: the files of the web build's
// one flat folder, kept in memory (gzipped too, for browsers that take it) and read again when
// one changes on disk, with validators so that a reload fetches only what changed.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "HttpServer.h"

namespace reportserver {

/// Where the page is served.
inline constexpr const char* kPlayPath = "/play/";

class PlayFiles {
public:
    /// The folder of the web build's page (index.html, its script, wasm and data).
    explicit PlayFiles(std::filesystem::path folder);

    /// Whether a path is the page's: "/play" or anything under "/play/".
    static bool owns(const std::string& path);
    /// Why the folder cannot be served ("" when it can): it must hold an index.html.
    std::string problem() const;

    /// The answer to a request of one of the page's paths: "/play" moves to "/play/", which is
    /// index.html; a plain file name of the folder is that file (regular files only, no
    /// subfolders, no hidden names); GET only; 304 when the browser has it already.
    HttpResponse answer(const HttpRequest& request);

private:
    struct File;
    /// The file as it is on disk now, read again when it changed; null when it is not there.
    std::shared_ptr<const File> file(const std::string& name);

    std::filesystem::path folder_;
    std::mutex mutex_;  // guards files_
    std::map<std::string, std::shared_ptr<const File>> files_;
};

}  // namespace reportserver
