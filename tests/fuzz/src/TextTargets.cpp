// Text formats: properties and material files, both SAX back ends, the
// packed store's index, sprite sheets, animation lists, script chunks and
// the debug console's command lines.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "base/xxtea.h"
#include "core/Console.h"
#include "director/Director.h"
#include "core/Properties.h"
#include "core/Scheduler.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "files/SAXParser.h"
#include "renderer/Material.h"
#include "scene2d/AnimationCache.h"
#include "scene2d/SpriteFrameCache.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

extern "C" {
#include <lua.h>
}

using namespace cairn;

// Inheritance may copy up to 100000 namespaces and properties (the
// reader's bound), each a few hundred bytes, from a short file.
CAIRN_FUZZ_MEMORY_BOUND(properties, 64.0, int64_t(24) << 20);

CAIRN_FUZZ_TARGET(properties) {
    const std::string path = fuzz::writeScratchFile("fuzz.properties", data, size);
    Properties* properties = Properties::createNonRefCounted(path);
    if (!properties) return;
    // Walk everything, reading each property in every typed form.
    std::vector<Properties*> pending{properties};
    while (!pending.empty()) {
        Properties* p = pending.back();
        pending.pop_back();
        while (const char* name = p->getNextProperty()) {
            p->getType(name);
            p->getString(name);
            Vec4 v;
            p->getVec4(name, &v);
            Mat4 m;
            p->getMat4(name, &m);
            p->getLong(name);
        }
        while (Properties* child = p->getNextNamespace()) pending.push_back(child);
    }
    delete properties;
}

// Inheritance may copy up to 100000 namespaces and properties (the
// reader's bound), each a few hundred bytes, from a short file.
CAIRN_FUZZ_MEMORY_BOUND(material, 64.0, int64_t(24) << 20);

CAIRN_FUZZ_TARGET(material) {
    const std::string path = fuzz::writeScratchFile("fuzz.material", data, size);
    Material::createWithFilename(path);
}

namespace {

class CountingDelegator : public SAXDelegator {
public:
    void startElement(void*, const char* name, const char** attributes) override {
        events += std::strlen(name);
        for (const char** a = attributes; a && *a; ++a) events += std::strlen(*a);
    }
    void endElement(void*, const char* name) override { events += std::strlen(name); }
    void textHandler(void*, const char* text, int length) override {
        if (length > 0) events += static_cast<unsigned char>(text[length - 1]);
    }
    size_t events = 0;
};

}  // namespace

// tinyxml2 is Debian's and not instrumented; the engine's side is the walk
// that turns its tree into the delegator's calls.
CAIRN_FUZZ_TARGET(sax_tinyxml) {
    SAXParser parser;
    CountingDelegator delegator;
    parser.setDelegator(&delegator);
    parser.parse(reinterpret_cast<const char*>(data), size);
}

CAIRN_FUZZ_TARGET(sax_intrusive) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    SAXParser parser;
    CountingDelegator delegator;
    parser.setDelegator(&delegator);
    parser.parseIntrusive(text.data(), size);
}

CAIRN_FUZZ_TARGET(store_index) {
    static bool packWritten = false;
    if (!packWritten) {
        packWritten = true;
        std::vector<uint8_t> pack(256);
        for (size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<uint8_t>(i);
        fuzz::writeScratchFile("pack0", pack.data(), pack.size());
    }
    fuzz::writeScratchFile("FD", data, size);
    Decrypt::destroyInstance();
    Decrypt* store = Decrypt::getInstance();
    int read = 0;
    for (const auto& entry : store->mainEntries()) {
        if (++read > 32) break;
        store->getFileData(entry.first);
        store->isFileExist(entry.first);
    }
    for (const auto& entry : store->soundEntries()) {
        if (++read > 48) break;
        store->getFileData(entry.first, true);
    }
    Decrypt::destroyInstance();
}

namespace {

// The sheet image the fuzzed sheets name: a 32x32 nine-patch border, so
// frames whose names end in ".9.png" are scanned.
void writeSheetImage() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<unsigned char> pixels(32 * 32 * 4, 0);
    for (int i = 4; i < 28; ++i) {
        pixels[static_cast<size_t>(i) * 4 + 3] = 255;
        pixels[static_cast<size_t>(i) * 32 * 4 + 3] = 255;
    }
    Image* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 32, 32, 8))
        image->saveToFile(fuzz::scratchDir() + "sheet.png", false);
    image->release();
}

}  // namespace

CAIRN_FUZZ_TARGET(sprite_sheet) {
    writeSheetImage();
    const std::string path = fuzz::writeScratchFile("sheet.plist", data, size);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(path);
    cache->addSpriteFramesWithFile(path, "sheet.png");
    cache->removeSpriteFrames();
}

CAIRN_FUZZ_TARGET(animations) {
    writeSheetImage();
    // Frames for the animations to name: "a.png" … "d.png" on the sheet.
    static const char kSheet[] =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
        "<key>sourceSize</key><string>{8,8}</string></dict>"
        "<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
        "<key>sourceSize</key><string>{8,8}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    static bool framesLoaded = false;
    if (!framesLoaded) {
        framesLoaded = true;
        const std::string sheet =
            fuzz::writeScratchFile("frames.plist", reinterpret_cast<const uint8_t*>(kSheet), sizeof kSheet - 1);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    const std::string path = fuzz::writeScratchFile("animations.plist", data, size);
    AnimationCache::getInstance()->addAnimationsWithFile(path);
    AnimationCache::destroyInstance();
}

namespace {

const char kScriptKey[] = "fuzz-key-0123456";
const char kScriptSign[] = "FUZZSIGN";

LuaStack* scriptStack() {
    static LuaStack* stack = nullptr;
    if (!stack) {
        stack = LuaStack::create();
        stack->retain();
        stack->setXXTEAKeyAndSign(kScriptKey, static_cast<int>(sizeof kScriptKey - 1), kScriptSign,
                                  static_cast<int>(sizeof kScriptSign - 1));
    }
    return stack;
}

// Bytecode is code: LuaJIT trusts what its reader is given, so bytecode
// only ever comes from the game's own files and is not fuzzed.
bool isBytecode(const unsigned char* text, size_t size) {
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        size -= 3;
    }
    return size > 0 && text[0] == 0x1B;
}

}  // namespace

// LuaJIT's lexer and parser are Debian's build and not instrumented; the
// engine's sign check, deciphering and BOM handling are. The first byte
// chooses the form: odd, the rest is enciphered here and
// signed, so the deciphering path sees arbitrary scripts; even, the rest is
// handed over as it is (seeds hold signed chunks and truncated signs).
CAIRN_FUZZ_TARGET(lua_loader) {
    if (size < 1) return;
    LuaStack* stack = scriptStack();
    lua_State* L = stack->getLuaState();
    const unsigned char* body = data + 1;
    const size_t bodySize = size - 1;
    std::string chunk;
    if (data[0] & 1) {
        if (isBytecode(body, bodySize)) return;
        uint32_t length = 0;
        unsigned char* sealed =
            xxtea_encrypt_wrapper(body, static_cast<uint32_t>(bodySize),
                                  reinterpret_cast<const unsigned char*>(kScriptKey), sizeof kScriptKey - 1, &length);
        if (!sealed) return;
        chunk = std::string(kScriptSign) + std::string(reinterpret_cast<char*>(sealed), length);
        std::free(sealed);
    } else {
        chunk.assign(reinterpret_cast<const char*>(body), bodySize);
        const size_t signLength = sizeof kScriptSign - 1;
        if (chunk.compare(0, signLength, kScriptSign) == 0 && chunk.size() > signLength) {
            uint32_t length = 0;
            unsigned char* plain = xxtea_decrypt_wrapper(
                reinterpret_cast<const unsigned char*>(chunk.data()) + signLength,
                static_cast<uint32_t>(chunk.size() - signLength), reinterpret_cast<const unsigned char*>(kScriptKey),
                sizeof kScriptKey - 1, &length);
            const bool code = plain && isBytecode(plain, length);
            std::free(plain);
            if (code) return;
        } else if (isBytecode(body, bodySize)) {
            return;
        }
    }
    // Loaded, never run: a fuzzed script could loop for ever.
    stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "fuzz");
    lua_settop(L, 0);
}

namespace {

// One console for the process, listening on a local socket in the scratch
// folder; each input is one client connection.
std::string consoleSocketPath() {
    static std::string path;
    if (!path.empty()) return path;
    path = fuzz::scratchDir() + "console.sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        !Director::getInstance()->getConsole()->listenOnFileDescriptor(fd)) {
        if (fd >= 0) close(fd);
        path = "-";
    }
    return path;
}

}  // namespace

CAIRN_FUZZ_TARGET(console) {
    const std::string path = consoleSocketPath();
    if (path == "-" || size > 4096) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    // The console drops the client once it has read everything; its
    // replies are read until then.
    char reply[4096];
    pollfd watch{fd, POLLIN, 0};
    while (poll(&watch, 1, 5000) > 0) {
        if (recv(fd, reply, sizeof reply, 0) <= 0) break;
    }
    close(fd);
    // Commands that touch the engine wait for the main thread.
    Director::getInstance()->getScheduler()->update(0.0f);
}
