#include "files/Decrypt.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/ccUtils.h"
#include "base/xxtea.h"
#include "files/FileUtils.h"

namespace cairn {

namespace decrypt_cpp {

const char* const kSoundSuffix = ".mp3";

// The built-in key and sign are not stored whole: each is built from a
// table of seeds, a start and a step. They are only the defaults of the
// settings; whoever enciphers the game's data uses the same values.
const uint32_t kAlphabet[62] = {
    'Q', 'w', '3', 'e', 'R', 't', 'Y', '7', 'u', 'I', 'o', 'P', 'a', 'S', '1', 'd', 'F', 'g', 'H', 'j', 'K',
    '9', 'l', 'Z', 'x', 'C', 'v', 'B', '5', 'n', 'M', 'q', 'W', 'E', 'r', '0', 'T', 'y', 'U', 'i', 'O', 'p',
    'A', 's', 'D', '2', 'f', 'G', 'h', 'J', 'k', 'L', '4', 'z', 'X', 'c', 'V', 'b', 'N', '6', 'm', '8',
};
const uint32_t kSeeds[20] = {17, 42, 5, 88, 23, 61, 9, 34, 70, 12, 47, 3, 29, 56, 14, 81, 38, 7, 65, 20};
const uint32_t kKeyStart = 19, kKeyStep = 7;
const uint32_t kSignStart = 31, kSignStep = 11;

std::string build(const uint32_t* seeds, size_t count, uint32_t start, uint32_t step) {
    std::string out;
    uint32_t running = start;
    for (size_t i = 0; i < count; ++i) {
        out += static_cast<char>(kAlphabet[(running + seeds[i]) % 62]);
        running = seeds[i] + static_cast<uint32_t>(i) + step;
    }
    return out;
}

struct CipherSettings {
    std::mutex mutex;
    bool overridden = false;
    std::string key;
    std::string sign;
};

CipherSettings& settings() {
    static CipherSettings s;
    return s;
}

void current(std::string& key, std::string& sign) {
    CipherSettings& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.overridden) {
        key = s.key;
        sign = s.sign;
        return;
    }
    Decrypt::defaultKeyAndSign(key, sign);
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

}  // namespace decrypt_cpp

Decrypt* Decrypt::s_instance = nullptr;

void Decrypt::setResourceKeyAndSign(const std::string& key, const std::string& sign) {
    auto& s = decrypt_cpp::settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overridden = true;
    s.key = key;
    s.sign = sign;
}

void Decrypt::defaultKeyAndSign(std::string& key, std::string& sign) {
    using namespace decrypt_cpp;
    key = build(kSeeds, 12, kKeyStart, kKeyStep);
    sign = build(kSeeds + 12, 8, kSignStart, kSignStep);
}

void Decrypt::resetResourceKeyAndSign() {
    auto& s = decrypt_cpp::settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overridden = false;
    s.key.clear();
    s.sign.clear();
}

bool Decrypt::decipherIfSigned(const unsigned char* bytes, size_t size, Data* out) {
    std::string key, sign;
    decrypt_cpp::current(key, sign);
    if (key.empty() || sign.empty()) return false;
    if (!bytes || size < sign.size() || memcmp(bytes, sign.data(), sign.size()) != 0) return false;
    out->clear();
    if (size - sign.size() > UINT32_MAX) return true;
    uint32_t plainLength = 0;
    unsigned char* plain = xxtea_decrypt_wrapper(bytes + sign.size(), static_cast<uint32_t>(size - sign.size()),
                                                 reinterpret_cast<const unsigned char*>(key.data()),
                                                 static_cast<uint32_t>(key.size()), &plainLength);
    if (plain && plainLength > 0)
        out->fastSet(plain, plainLength);
    else
        free(plain);
    return true;
}

Decrypt* Decrypt::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) Decrypt();
        if (s_instance) s_instance->init();
    }
    return s_instance;
}

void Decrypt::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

Decrypt::~Decrypt() = default;

bool Decrypt::init() {
    loadIndex();
    return true;
}

std::string Decrypt::stripMarker(const std::string& name) {
    if (FileUtils::isStoreName(name)) return name.substr(FileUtils::kStoreMarkerLength);
    return name;
}

void Decrypt::loadIndex() {
    FileUtils* fu = FileUtils::getInstance();
    if (!fu) return;
    std::string indexPath = fu->fullPathForFilename("FD");
    if (indexPath.empty()) return;
    std::string text = fu->getStringFromFile(indexPath);

    std::unordered_map<std::string, std::string> packPaths;
    std::vector<std::string> records = decrypt_cpp::split(text, '^');
    if (!records.empty() && records.back().empty()) records.pop_back();
    size_t damaged = 0;
    for (const auto& record : records) {
        if (decrypt_cpp::blank(record)) continue;
        std::vector<std::string> fields = decrypt_cpp::split(record, ',');
        if (fields.size() < 4) {
            ++damaged;
            continue;
        }
        Entry entry;
        entry.name = fields[0];
        entry.offset = utils::atoi(fields[2].c_str());
        entry.size = utils::atoi(fields[3].c_str());
        if (entry.offset < 0 || entry.size < 0) {
            ++damaged;
            continue;
        }
        auto known = packPaths.find(fields[1]);
        if (known == packPaths.end()) known = packPaths.emplace(fields[1], fu->fullPathForFilename(fields[1])).first;
        entry.packPath = known->second;

        auto& target = decrypt_cpp::endsWith(entry.name, decrypt_cpp::kSoundSuffix) ? _soundEntries : _mainEntries;
        target.emplace(entry.name, std::move(entry));
    }
    if (damaged > 0) cairn::log("Decrypt: %zu damaged record(s) in the index were skipped", damaged);
}

std::string Decrypt::getFileFullPath(const std::string& name) const {
    std::string entry = stripMarker(name);
    if (_mainEntries.find(entry) == _mainEntries.end()) return std::string();
    return FileUtils::kStoreMarker + entry;
}

bool Decrypt::isFileExist(const std::string& name) const { return _mainEntries.count(stripMarker(name)) != 0; }

Data Decrypt::getFileData(const std::string& name, bool fromSoundEntries) const {
    const auto& entries = fromSoundEntries ? _soundEntries : _mainEntries;
    auto it = entries.find(stripMarker(name));
    if (it == entries.end()) return Data();
    const Entry& entry = it->second;
    if (entry.packPath.empty()) {
        cairn::log("Decrypt: the pack of %s was not found", entry.name.c_str());
        return Data();
    }
    // An entry is read whole, as a file is.
    if (!os::wholeReadAllowed(entry.size, entry.name, "Decrypt")) return Data();
    FILE* fp = os::fopenForReading(entry.packPath, "Decrypt");
    if (!fp) {
        cairn::log("Decrypt: cannot open the pack of %s", entry.name.c_str());
        return Data();
    }
    struct stat st;
    bool fits = fstat(fileno(fp), &st) == 0 && static_cast<int64_t>(entry.offset) + static_cast<int64_t>(entry.size) <=
                                                   static_cast<int64_t>(st.st_size);
    Data stored;
    if (fits && entry.size > 0) {
        unsigned char* bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(entry.size)));
        if (bytes && fseek(fp, entry.offset, SEEK_SET) == 0 &&
            fread(bytes, 1, static_cast<size_t>(entry.size), fp) == static_cast<size_t>(entry.size)) {
            stored.fastSet(bytes, entry.size);
        } else {
            free(bytes);
            fits = false;
        }
    }
    fclose(fp);
    if (!fits) {
        cairn::log("Decrypt: the pack of %s holds fewer bytes than its index says", entry.name.c_str());
        return Data();
    }
    Data plain;
    if (decipherIfSigned(stored.getBytes(), static_cast<size_t>(stored.getSize()), &plain)) return plain;
    return stored;
}

void Decrypt::outMp3File() {
    FileUtils* fu = FileUtils::getInstance();
    if (!fu) return;
    const std::string writable = fu->getWritablePath();
    if (fu->isDirectoryExist(writable + "/sfx")) return;
    fu->createDirectory(writable + "/sfx");
    if (!fu->isDirectoryExist(writable + "/sfx/sfx")) fu->createDirectory(writable + "/sfx/sfx");

    for (const auto& item : _soundEntries) {
        const std::string& name = item.first;
        // The entry name becomes a path below "sfx/": one that would leave
        // it is refused.
        if (!FileUtils::isContainedRelativePath(name)) {
            cairn::log("Decrypt: refusing sound entry %s: its name leaves the sfx folder", name.c_str());
            continue;
        }
        Data data = getFileData(name, true);
        std::string target = writable + "sfx/" + name;
        // A sound that cannot be written is passed over in silence: the
        // copy goes on with the next one.
        FILE* fp = os::fopenForWriting(target, "Decrypt");
        if (!fp) continue;
        const size_t size = static_cast<size_t>(data.getSize());
        if (size) fwrite(data.getBytes(), size, 1, fp);
        fclose(fp);
    }
}

}  // namespace cairn
