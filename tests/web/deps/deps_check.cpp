// Uses each library of the web build's prefix once, on real files, and says what came out:
// built with em++ and run in node by tests/web/check-deps. Exit code 0 when every check held.
//
//   deps_check --png FILE --jpeg FILE --plist FILE --ogg FILE --font FILE
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jansson.h>
#include <jpeglib.h>
#include <png.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// Puts seven libraries through a small job each and turns the results into printed lines and an
// exit code. Each checker reports through check() exactly once, also when it gives up early, and
// check() counts the failures in the shared counter that main reads at the end. PNG, JPEG and Ogg
// data are loaded into memory by readFile and decoded from there, while the font and the property
// list are opened by path. The checkers share nothing else, so their order does not matter.
int failures = 0;

void check(bool ok, const char* what, const std::string& detail) {
    std::printf("%s %s: %s\n", ok ? "ok  " : "FAIL", what, detail.c_str());
    if (!ok) ++failures;
}

// A file that cannot be opened gives an empty vector and no error, so it is left to the decoder to
// refuse the input.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string size(unsigned w, unsigned h) { return std::to_string(w) + "x" + std::to_string(h); }

// Distinct colours among the pixels: a placeholder picture has its shapes and label, never one flat colour.
size_t distinctColours(const std::vector<unsigned char>& px, int channels) {
    std::map<unsigned, int> seen;
    // Only whole pixels are read: 10 bytes at 4 channels give the pixels at 0 and 4, and the last
    // 2 bytes are left out. An empty picture has 0 colours.
    for (size_t i = 0; i + channels <= px.size(); i += channels) {
        unsigned key = 0;
        // Packs the channels into one number, so 1, 2, 3 becomes 0x010203. Four channels fill the
        // 32 bits; with RGBA, pixels that differ only in alpha count as different colours.
        for (int c = 0; c < channels; ++c) key = key << 8 | px[i + c];
        seen[key]++;
    }
    return seen.size();
}

void checkZlib() {
    std::string text;
    // The numbers run from 0 to 16 and repeat, which makes 18820 bytes of very regular text. The
    // check below wants it packed to less than a quarter, 4705 bytes.
    for (int i = 0; i < 2000; ++i) text += "splash " + std::to_string(i % 17) + " ";
    // Holds the room available when compress2 is called and the bytes really used afterwards. The
    // vector keeps its worst-case length, so packedSize, not packed.size(), must go to uncompress.
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    int rc = compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    std::vector<Bytef> back(text.size());
    uLongf backSize = back.size();
    int rc2 = uncompress(back.data(), &backSize, packed.data(), packedSize);
    bool same = rc == Z_OK && rc2 == Z_OK && backSize == text.size() && std::memcmp(back.data(), text.data(), backSize) == 0;
    check(same && packedSize < text.size() / 4, "zlib", std::string(zlibVersion()) + ", " + std::to_string(text.size()) +
          " bytes to " + std::to_string(packedSize) + " and back");
}

void checkPng(const std::string& path) {
    auto bytes = readFile(path);
    // libpng's simplified interface needs a zeroed structure with its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        check(false, "libpng", path + ": " + image.message);
        return;
    }
    // The format has to be chosen before PNG_IMAGE_SIZE, which works out the buffer length from
    // it: 4 bytes a pixel here.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
    bool read = png_image_finish_read(&image, nullptr, px.data(), 0, nullptr);
    size_t colours = distinctColours(px, 4);
    // The encoder too: the engine writes its screenshots and the form's picture as PNG.
    png_alloc_size_t encodedSize = 0;
    // With no buffer this call only works out the size needed. If it fails, encodedSize stays 0
    // and the real write below is skipped.
    png_image_write_to_memory(&image, nullptr, &encodedSize, 0, px.data(), 0, nullptr);
    std::vector<unsigned char> encoded(encodedSize);
    bool wrote = encodedSize > 0 && png_image_write_to_memory(&image, encoded.data(), &encodedSize, 0, px.data(), 0, nullptr);
    png_image again{};
    again.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> px2;
    bool reread = wrote && png_image_begin_read_from_memory(&again, encoded.data(), encodedSize);
    if (reread) {
        again.format = PNG_FORMAT_RGBA;
        px2.resize(PNG_IMAGE_SIZE(again));
        // PNG loses nothing, so the second decoding must match the first byte for byte.
        reread = png_image_finish_read(&again, nullptr, px2.data(), 0, nullptr) && px2 == px;
    }
    check(read && colours > 2 && reread, "libpng", std::string(png_get_libpng_ver(nullptr)) + ", " + path + ": " +
          size(image.width, image.height) + " RGBA, " + std::to_string(colours) + " colours, encoded and read back " +
          (reread ? "equal" : "DIFFERENT"));
}

// The manager must stay the first member: libjpeg hands the error handler only a pointer to it,
// which is cast back to the whole JpegError to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void checkJpeg(const std::string& path) {
    auto bytes = readFile(path);
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    // The default handler would end the whole program on a bad file. libjpeg does not expect this
    // function to return, so it jumps back to the setjmp below.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    std::vector<unsigned char> px;
    // Gives 0 when first passed and 1 when a later libjpeg call fails. It must come before those
    // calls, or the handler would have nowhere to jump to.
    if (setjmp(err.jump)) {
        char message[JMSG_LENGTH_MAX];
        err.mgr.format_message(reinterpret_cast<j_common_ptr>(&info), message);
        jpeg_destroy_decompress(&info);
        check(false, "libjpeg", path + ": " + message);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Belongs between the two calls: reading the header sets a default output colour space, and
    // starting the decompression fixes the one used. The 3 bytes per pixel below rely on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    px.resize(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        // output_scanline is the number of rows already delivered, and jpeg_read_scanlines moves
        // it on. At a width of 100, row 2 starts at byte 2 * 100 * 3 = 600.
        unsigned char* row = px.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    unsigned w = info.output_width, h = info.output_height;
    jpeg_destroy_decompress(&info);
    size_t colours = distinctColours(px, 3);
    check(w > 0 && h > 0 && colours > 2, "libjpeg", path + ": " + size(w, h) + " RGB, " + std::to_string(colours) + " colours");
}

void checkFreetype(const std::string& path) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Both calls return 0 on success. The || stops at the first error, so no face is opened on a
    // library that failed to start.
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path.c_str(), 0, &face)) {
        check(false, "freetype", "cannot open " + path);
        if (lib) FT_Done_FreeType(lib);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 32);
    std::string detail = std::string(face->family_name) + " from " + path + ":";
    bool ok = true;
    // A Latin letter, and one of the Japanese title's kana when the font has it.
    for (FT_ULong code : {FT_ULong('A'), FT_ULong(0x3042)}) {
        FT_UInt glyph = FT_Get_Char_Index(face, code);
        // Index 0 means that the font has no glyph for the character. Only a missing 'A' fails the
        // check; the kana may be absent.
        if (glyph == 0) {
            detail += " U+" + std::to_string(code) + " absent;";
            ok = ok && code != 'A';
            continue;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER)) {
            ok = false;
            continue;
        }
        // The bitmap lives in the face's single glyph slot and is replaced by the next load, so it
        // is measured within this pass.
        const FT_Bitmap& bm = face->glyph->bitmap;
        unsigned inked = 0;
        // Rows are pitch bytes apart, which can be more than the width. A pixel counts as inked
        // above 127, about half coverage, and a glyph needs more than 20 of them, so a blank one
        // fails.
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) inked += bm.buffer[y * bm.pitch + x] > 127;
        ok = ok && inked > 20;
        char line[96];
        std::snprintf(line, sizeof line, " U+%04lX %ux%u with %u inked pixels;", code, bm.width, bm.rows, inked);
        detail += line;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    check(ok, "freetype", detail);
}

void checkJansson() {
    // A message as the Java side sends it to the bridge, with a non-ASCII text.
    const char* text = R"({"calling_method":"ChangeLabelSelector","method_group":"HelloWorldSelectors",)"
                       R"("params":{"list":[1,2.5,"gr\u00fcn"],"flag":true}})";
    json_error_t error;
    json_t* root = json_loads(text, 0, &error);
    // A missing key or a value of another type gives null, which ?: turns into an empty text. The
    // comparison below then fails instead of building a string from null.
    std::string method = json_string_value(json_object_get(root, "calling_method")) ?: "";
    // The list is borrowed from root and must not be released on its own; it lives until the
    // json_decref at the end.
    json_t* list = json_object_get(json_object_get(root, "params"), "list");
    std::string third = json_string_value(json_array_get(list, 2)) ?: "";
    char* dumped = json_dumps(root, JSON_COMPACT | JSON_SORT_KEYS);
    // The doubled comma must be refused. The same error record is filled again here, so the line
    // and column reported below belong to this text.
    json_t* bad = json_loads("{\"a\": [1, 2,, 3]}", 0, &error);
    bool ok = method == "ChangeLabelSelector" && json_array_size(list) == 3 && third == "gr\xc3\xbcn" && dumped && !bad &&
              error.line == 1;
    check(ok, "jansson", std::string(JANSSON_VERSION) + ", parsed and dumped " + std::to_string(std::strlen(dumped ?: "")) +
          " bytes; a bad text refused at line " + std::to_string(error.line) + " column " + std::to_string(error.column));
    std::free(dumped);
    json_decref(root);
}

void checkPugixml(const std::string& path) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    // A sprite sheet's property list: its frames are the keys of the dictionary after the "frames" key.
    size_t frames = 0;
    // In a property list a key and its value are neighbours, so the frames' dictionary is the next
    // dict sibling. Only its direct keys count: two frames with several keys inside each still
    // give 2. Missing nodes give empty loops, hence 0 frames and a failed check.
    for (pugi::xml_node key : doc.child("plist").child("dict").children("key")) {
        if (std::string(key.child_value()) != "frames") continue;
        for (pugi::xml_node k : key.next_sibling("dict").children("key")) frames += k.child_value()[0] != '\0';
    }
    check(parsed && frames > 0, "pugixml", path + ": " + parsed.description() + ", " + std::to_string(frames) + " frames");
}

void checkVorbis(const std::string& path) {
    auto bytes = readFile(path);
    struct Memory {
        const std::vector<unsigned char>* data;
        size_t pos = 0;
    } mem{&bytes};
    ov_callbacks io{};
    io.read_func = [](void* ptr, size_t size, size_t n, void* src) -> size_t {
        auto* m = static_cast<Memory*>(src);
        // Never copies past the end of the data. Once everything is read this is 0, which tells
        // vorbisfile that the stream is over.
        size_t want = std::min(size * n, m->data->size() - m->pos);
        std::memcpy(ptr, m->data->data() + m->pos, want);
        m->pos += want;
        return size ? want / size : 0;
    };
    // Seekable, as the sound device's looping music needs.
    io.seek_func = [](void* src, ogg_int64_t offset, int whence) -> int {
        auto* m = static_cast<Memory*>(src);
        long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)m->pos : (long long)m->data->size();
        // Position 0 and the position just past the last byte are both allowed, as finding the
        // length needs a seek to the end. In 100 bytes, SEEK_END with 0 gives 100, while SEEK_CUR
        // with -5 from 3 is refused.
        if (base + offset < 0 || base + offset > (long long)m->data->size()) return -1;
        m->pos = size_t(base + offset);
        return 0;
    };
    io.tell_func = [](void* src) -> long { return long(static_cast<Memory*>(src)->pos); };
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, io) != 0) {
        check(false, "vorbis", "not an Ogg Vorbis stream: " + path);
        return;
    }
    // The record belongs to vf, so the channels and rate are copied out before ov_clear.
    vorbis_info* vi = ov_info(&vf, -1);
    long channels = vi->channels, rate = vi->rate;
    ogg_int64_t promised = ov_pcm_total(&vf, -1);
    std::vector<char> buf(16384);
    long long frames = 0, loud = 0;
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result is in bytes: 4096 bytes of
        // stereo are 2048 samples, or 1024 frames. An end (0) and an error (negative) both stop
        // the loop; an early stop shows as fewer frames than promised.
        long got = ov_read(&vf, buf.data(), int(buf.size()), 0, 2, 1, &section);
        if (got <= 0) break;
        const auto* s = reinterpret_cast<const short*>(buf.data());
        for (long i = 0; i < got / 2; ++i) loud += s[i] > 1000 || s[i] < -1000;
        frames += got / 2 / channels;
    }
    ov_clear(&vf);
    check(frames > 0 && frames == promised && loud > 0, "vorbis", path + ": " + std::to_string(channels) + " channels at " +
          std::to_string(rate) + " Hz, " + std::to_string(frames) + " frames decoded of " + std::to_string(promised) +
          ", " + std::to_string(loud) + " samples louder than -30 dB");
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> files;
    // Takes the arguments in pairs. A last flag without a value is left out and so reported as
    // missing, and a repeated flag keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) files[argv[i]] = argv[i + 1];
    for (const char* flag : {"--png", "--jpeg", "--plist", "--ogg", "--font"}) {
        if (!files.count(flag)) {
            std::fprintf(stderr, "usage: deps_check --png FILE --jpeg FILE --plist FILE --ogg FILE --font FILE\n");
            // 2 marks a wrong call, apart from the 1 for a failed check.
            return 2;
        }
    }
    checkZlib();
    checkPng(files["--png"]);
    checkJpeg(files["--jpeg"]);
    checkFreetype(files["--font"]);
    checkJansson();
    checkPugixml(files["--plist"]);
    checkVorbis(files["--ogg"]);
    // The 7 is the number of checkers called above, each reporting once. It must change with them,
    // or the passed count is wrong.
    std::printf("%d passed, %d failed\n", 7 - failures, failures);
    return failures == 0 ? 0 : 1;
}
