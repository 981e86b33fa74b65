/*
 * Gives each test a directory of its own and points the engine's file lookups at it. SetUp saves
 * the directories held by the shared FileUtils instance and replaces them; TearDown restores them
 * and deletes the files. Between the two, the writers place files under assets, so a test can load
 * them by the same relative name. Pictures pass from a colour function through an RGBA buffer to
 * libpng or libjpeg. The helpers build paths from dir_, so they work only after SetUp, and a
 * derived fixture must call it before writing.
 */
#pragma once
// Asset tests: a temporary asset and writable directory, with helpers that write small
// pictures and texts into it at test time.

#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Types.h"

namespace enginetest {

class AssetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char templ[] = "/tmp/splashkin-assets-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        auto& files = engine::FileUtils::instance();
        previousAssets_ = files.assetDirectory();
        previousWritable_ = files.writableDirectory();
        files.setAssetDirectory(dir_ + "/assets");
        files.setWritablePath(dir_ + "/writable");
        std::filesystem::create_directories(dir_ + "/assets");
    }

    void TearDown() override {
        EngineTest::TearDown();  // empties the caches first
        auto& files = engine::FileUtils::instance();
        files.setAssetDirectory(previousAssets_);
        files.setWritablePath(previousWritable_);
        // With an error_code, remove_all reports failure through it instead of throwing, so a
        // failed cleanup does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string assetPath(const std::string& name) const { return dir_ + "/assets/" + name; }

    /// A picture whose pixel (x, y) (top left origin) is colour(x, y).
    using PixelFn = std::function<engine::Color4B(int, int)>;
    // The jpeg flag alone picks the format; the extension in name is not looked at. A failed
    // ASSERT in here leaves only this helper, and the calling test goes on.
    void writePicture(const std::string& name, int w, int h, const PixelFn& colour, bool jpeg = false) {
        std::filesystem::create_directories(std::filesystem::path(assetPath(name)).parent_path());
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto c = colour(x, y);
                // Rows are packed without padding: with w = 5, pixel (2, 1) starts at byte (1 * 5
                // + 2) * 4 = 28.
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        // Written by the libraries' own plain writers, not the engine's encoder under test.
        if (jpeg) {
            writeJpeg(assetPath(name), w, h, rgba);
            return;
        }
        png_image image;
        // libpng's simplified API needs the structure zeroed before its version is set.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(w);
        image.height = png_uint_32(h);
        image.format = PNG_FORMAT_RGBA;
        // The row stride of 0 means tightly packed rows, which matches the buffer above.
        ASSERT_NE(png_image_write_to_file(&image, assetPath(name).c_str(), 0, rgba.data(), 0, nullptr), 0)
            << image.message;
    }
    /// A baseline JPEG of quality 95 (alpha dropped).
    static void writeJpeg(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        // The error manager must be in place before jpeg_create_compress, which already reports
        // through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = JDIMENSION(w);
        info.image_height = JDIMENSION(h);
        info.input_components = 4;
        // Four bytes are read for each pixel and the fourth is ignored. The colour space must be
        // set before jpeg_set_defaults, which derives its settings from it.
        info.in_color_space = JCS_EXT_RGBA;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 95, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgba.data() + size_t(info.next_scanline) * size_t(w) * 4);
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Finishing writes out what is still buffered, so it has to come before fclose.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
    void writePNG(const std::string& name, int w, int h, engine::Color4B c = {200, 100, 50, 255}) {
        writePicture(name, w, h, [c](int, int) { return c; });
    }
    std::string readText(const std::string& name) const {
        std::ifstream in(assetPath(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Replaces a file of the same name. The temporary stream closes at the end of its statement,
    // so the file is complete on return.
    void writeText(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(assetPath(name)).parent_path());
        std::ofstream(assetPath(name), std::ios::binary) << text;
    }

    /// A sheet plist with the given <key>frames</key> body and texture file name.
    static std::string sheetPlist(const std::string& framesBody, const std::string& textureFile, int format = 2) {
        // The arguments go in without XML escaping, so they must not hold a bare & or <.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n" + framesBody +
               "</dict>\n<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
               "</integer><key>textureFileName</key><string>" + textureFile + "</string></dict>\n</dict></plist>\n";
    }
    /// One frame entry of a format 2 sheet.
    static std::string frameEntry(const std::string& name, const std::string& rect, bool rotated = false,
                                  const std::string& offset = "{0,0}", const std::string& sourceSize = "") {
        std::string size = sourceSize;
        if (size.empty()) {
            // {{x,y},{w,h}} -> {w,h}
            size = rect.substr(rect.find("},{") + 2);
            // Drops the outer brace: "{{2,3},{10,20}}" was cut to "{10,20}}" and becomes
            // "{10,20}". The search expects no spaces in rect.
            size.pop_back();
        }
        return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
               offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
               "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string><key>sourceSize</key><string>" + size +
               "</string></dict>\n";
    }

    std::string dir_;

private:
    std::string previousAssets_, previousWritable_;
};

}  // namespace enginetest
