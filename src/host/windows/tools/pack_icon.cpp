// Packs square 32-bit RGBA PNG images of sepal's mark into one Windows icon file, each image
// stored as PNG (as Windows reads icons since Vista).
// Usage: pack_icon <output.ico> <image.png>...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One input file: its bytes go into the icon unchanged, and the side length stays 0 until the
// checks in read() have passed.
struct Image {
    std::string path;
    std::vector<unsigned char> png;
    std::uint32_t size = 0;
};

// PNG stores numbers with the highest byte first: 00 00 01 00 gives 256. The caller makes sure
// that four bytes exist from `at` on.
std::uint32_t bigEndian32(const std::vector<unsigned char> &bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Reads `path` and checks that it is a square PNG of 8-bit RGBA pixels, 1 to 256 wide.
bool read(const std::string &path, Image &image) {
    std::ifstream file(path, std::ios::binary);
    image.path = path;
    image.png.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    static const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // 33 bytes are the 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), so the fixed offsets below stay inside the data. A file that cannot be opened
    // reads as empty and is turned away here too.
    if (image.png.size() < 33 ||
        !std::equal(std::begin(header), std::end(header), image.png.begin())) {
        std::fprintf(stderr, "%s: not a PNG image\n", path.c_str());
        return false;
    }
    const std::uint32_t width = bigEndian32(image.png, 16);
    const std::uint32_t height = bigEndian32(image.png, 20);
    const unsigned bitDepth = image.png[24];
    const unsigned colourType = image.png[25];
    if (width != height || width == 0 || width > 256 || bitDepth != 8 || colourType != 6) {
        std::fprintf(stderr, "%s: not a square 8-bit RGBA image of at most 256 pixels\n",
                     path.c_str());
        return false;
    }
    image.size = width;
    return true;
}

// Icon files store the low byte first, the reverse of PNG: 0x0120 becomes 20 01.
void put16(std::string &out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void put32(std::string &out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fputs("Usage: pack_icon <output.ico> <image.png>...\n", stderr);
        return 2;
    }
    std::vector<Image> images(static_cast<std::size_t>(argc - 2));
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Every image is checked before the output is opened, so a bad input leaves an existing
        // icon file untouched.
        if (!read(argv[i + 2], images[i])) {
            return 1;
        }
    }
    std::string icon;
    put16(icon, 0); // reserved
    put16(icon, 1); // an icon, not a cursor
    put16(icon, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: with two images
    // the first lies at 38, and if it is 1000 bytes long, the second at 1038.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const Image &image : images) {
        // The entry has one byte for each side, so 256 is written as 0.
        const char side = static_cast<char>(image.size == 256 ? 0 : image.size);
        icon += side;
        icon += side;
        icon += '\0';    // no palette
        icon += '\0';    // reserved
        put16(icon, 1);  // colour planes
        put16(icon, 32); // bits per pixel
        put32(icon, static_cast<std::uint32_t>(image.png.size()));
        put32(icon, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    // Same order as the entries, or their offsets would point at the wrong image.
    for (const Image &image : images) {
        icon.append(image.png.begin(), image.png.end());
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
    // Closing flushes what is still buffered, so the check after it also catches a late write
    // error, as well as a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
