#include "core/UserDefault.h"

#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "base/FileOpen.h"
#include "base/Log.h"
#include "base/base64.h"
#include "base/ccUtils.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"
#include "base/MathBase.h"

namespace cairn {

namespace detail {
void (*g_userDefaultBeforeRename)(const std::string& temporaryPath) = nullptr;
}  // namespace detail

namespace {

const char kUserDefaultStoreFile[] = "UserDefaults.plist";
const char kUserDefaultLegacyFile[] = "UserDefault.xml";

std::string userDefaultBase64Encode(const unsigned char* bytes, size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        unsigned v = static_cast<unsigned>(bytes[i]) << 16;
        if (i + 1 < length) v |= static_cast<unsigned>(bytes[i + 1]) << 8;
        if (i + 2 < length) v |= bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Writes `bytes` to `path` without ever leaving a partial file there: the
// bytes go to a temporary file beside it, are synced, and the temporary
// file is renamed over the target.
bool userDefaultWriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* fp = os::fopenForWriting(temporary, "UserDefault");
    if (!fp) {
        cairn::log("UserDefault: cannot create %s: %s", temporary.c_str(), strerror(errno));
        return false;
    }
    size_t written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), fp);
    bool ok = written == bytes.size();
    int savedErrno = errno;
    if (fflush(fp) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && fsync(fileno(fp)) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (fclose(fp) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        cairn::log("UserDefault: writing %s failed after %zu of %zu bytes: %s", temporary.c_str(), written,
                   bytes.size(), strerror(savedErrno));
        remove(temporary.c_str());
        return false;
    }
    if (detail::g_userDefaultBeforeRename) detail::g_userDefaultBeforeRename(temporary);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        cairn::log("UserDefault: cannot replace %s: %s", path.c_str(), strerror(errno));
        remove(temporary.c_str());
        return false;
    }
    return true;
}

bool userDefaultMakeDirectories(const std::string& directory) {
    for (size_t pos = 1; pos <= directory.size(); ++pos) {
        if (pos != directory.size() && directory[pos] != '/') continue;
        std::string prefix = directory.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// NSString-style readings of a text as a number or a flag.
bool userDefaultTextAsBool(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '+' || *p == '-') ++p;
    while (*p == '0') ++p;
    return *p == 'Y' || *p == 'y' || *p == 'T' || *p == 't' || (*p >= '1' && *p <= '9');
}

}  // namespace

// The platform store: typed entries kept in memory and written out whole.
struct UserDefault::Store {
    enum class Kind { BOOL, INTEGER, FLOAT, DOUBLE, STRING, DATA };
    struct Entry {
        Entry() = default;
        explicit Entry(bool value) : kind(Kind::BOOL), b(value) {}
        Entry(Kind k, long long value) : kind(k), i(value) {}
        Entry(Kind k, double value) : kind(k), d(value) {}
        Entry(Kind k, std::string value) : kind(k), s(std::move(value)) {}

        Kind kind = Kind::STRING;
        bool b = false;
        long long i = 0;
        double d = 0.0;
        std::string s;  // text, or the bytes of a blob
    };

    std::mutex mutex;
    std::map<std::string, Entry> entries;
    bool dirty = false;
    unsigned long generation = 0;  // counts changes, so a write knows what it covered
    std::string path;

    void load() {
        path = getStoreFilePath();
        std::string bytes;
        if (!os::readWholeFile(path, "UserDefault", &bytes)) {
            // What the path names is no store the engine wrote (a FIFO, a
            // device, a file past the bound, logged): set aside like a
            // damaged one, so the next flush writes a store there.
            if (errno != EINVAL && errno != EFBIG) return;
            bytes.clear();
        }
        if (!parse(bytes)) {
            // Keep the damaged file for inspection instead of overwriting it
            // with an empty store at the next flush.
            std::string aside = path + ".unreadable";
            cairn::log("UserDefault: %s is unreadable; moved to %s", path.c_str(), aside.c_str());
            rename(path.c_str(), aside.c_str());
            entries.clear();
        }
    }

    bool parse(const std::string& bytes) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return false;
        const tinyxml2::XMLElement* plist = doc.RootElement();
        const tinyxml2::XMLElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
        if (!dict) return false;
        for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
             key = key->NextSiblingElement("key")) {
            const tinyxml2::XMLElement* value = key->NextSiblingElement();
            if (!value) return false;
            const char* name = key->GetText() ? key->GetText() : "";
            const char* text = value->GetText() ? value->GetText() : "";
            Entry e;
            std::string tag = value->Name();
            if (tag == "true" || tag == "false") {
                e.kind = Kind::BOOL;
                e.b = tag == "true";
            } else if (tag == "integer") {
                e.kind = Kind::INTEGER;
                e.i = strtoll(text, nullptr, 10);
            } else if (tag == "real") {
                e.kind = Kind::DOUBLE;
                e.d = strtod(text, nullptr);
            } else if (tag == "string") {
                e.kind = Kind::STRING;
                e.s = text;
            } else if (tag == "data") {
                e.kind = Kind::DATA;
                unsigned char* decoded = nullptr;
                int n = base64Decode(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(strlen(text)),
                                     &decoded);
                if (decoded) e.s.assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(n));
                free(decoded);
            } else {
                return false;
            }
            entries[name] = std::move(e);
        }
        return true;
    }

    std::string serialize() const {
        tinyxml2::XMLDocument doc;
        doc.InsertEndChild(doc.NewDeclaration());
        tinyxml2::XMLElement* plist = doc.NewElement("plist");
        plist->SetAttribute("version", "1.0");
        doc.InsertEndChild(plist);
        tinyxml2::XMLElement* dict = doc.NewElement("dict");
        plist->InsertEndChild(dict);
        char number[64];
        for (const auto& kv : entries) {
            tinyxml2::XMLElement* key = doc.NewElement("key");
            key->SetText(kv.first.c_str());
            dict->InsertEndChild(key);
            const Entry& e = kv.second;
            tinyxml2::XMLElement* value = nullptr;
            switch (e.kind) {
                case Kind::BOOL:
                    value = doc.NewElement(e.b ? "true" : "false");
                    break;
                case Kind::INTEGER:
                    value = doc.NewElement("integer");
                    snprintf(number, sizeof(number), "%lld", e.i);
                    value->SetText(number);
                    break;
                case Kind::FLOAT:
                case Kind::DOUBLE:
                    value = doc.NewElement("real");
                    snprintf(number, sizeof(number), "%.17g", e.d);
                    value->SetText(number);
                    break;
                case Kind::STRING:
                    value = doc.NewElement("string");
                    value->SetText(e.s.c_str());
                    break;
                case Kind::DATA:
                    value = doc.NewElement("data");
                    value->SetText(
                        userDefaultBase64Encode(reinterpret_cast<const unsigned char*>(e.s.data()), e.s.size())
                            .c_str());
                    break;
            }
            dict->InsertEndChild(value);
        }
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        // A reader of XML turns every raw carriage return into a line feed,
        // so a text keeps its CRs only as character references. The printer
        // writes none of its own: every CR here is one of a key or a text.
        std::string out;
        const size_t length = static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
        out.reserve(length);
        for (const char* c = printer.CStr(); c != printer.CStr() + length; ++c) {
            if (*c == '\r')
                out += "&#13;";
            else
                out += *c;
        }
        return out;
    }

    bool write() {
        std::string bytes;
        std::string target;
        unsigned long covered;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!dirty) return true;
            bytes = serialize();
            target = path;
            covered = generation;
        }
        size_t slash = target.rfind('/');
        if (slash != std::string::npos) userDefaultMakeDirectories(target.substr(0, slash + 1));
        if (!userDefaultWriteFileAtomically(target, bytes)) return false;
        std::lock_guard<std::mutex> lock(mutex);
        // Changes made while writing stay pending.
        if (generation == covered) dirty = false;
        return true;
    }

    // What every setter does: the key leaves the legacy file, then the
    // entry goes into the store.
    void put(const char* key, Entry e);

    void set(const char* key, Entry e) {
        std::lock_guard<std::mutex> lock(mutex);
        entries[key] = std::move(e);
        dirty = true;
        ++generation;
    }

    bool find(const char* key, Entry* out) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = entries.find(key);
        if (it == entries.end()) return false;
        *out = it->second;
        return true;
    }
};

// ---------------------------------------------------------------------------
// The legacy file

namespace {

struct UserDefaultLegacy {
    static std::string& path() {
        static std::string p;
        return p;
    }
};

void userDefaultSaveLegacy(tinyxml2::XMLDocument* doc) {
    // A text that reads as empty (a character reference to NUL, say) would
    // be written as no text at all, and an element without text reads as
    // unset: an empty CDATA section keeps it a text that reads as empty.
    if (tinyxml2::XMLElement* root = doc->RootElement()) {
        for (tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            tinyxml2::XMLText* text = e->FirstChild() ? e->FirstChild()->ToText() : nullptr;
            if (text && (!text->Value() || !*text->Value())) text->SetCData(true);
        }
    }
    tinyxml2::XMLPrinter printer(nullptr, false);
    if (doc->HasBOM()) printer.PushHeader(true, false);
    // Text outside the root holds no setting, and the parser that let it
    // through once refuses it when written back out: the entries still
    // waiting to move would become unreadable.
    for (const tinyxml2::XMLNode* node = doc->FirstChild(); node; node = node->NextSibling())
        if (!node->ToText()) node->Accept(&printer);
    std::string bytes(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    userDefaultWriteFileAtomically(UserDefaultLegacy::path(), bytes);
}

// Finds the key's element in the legacy file. The document is returned
// through `doc` (the caller deletes it) whenever one was made.
tinyxml2::XMLElement* userDefaultLegacyLookup(const char* key, tinyxml2::XMLDocument** doc) {
    *doc = nullptr;
    if (!key || !UserDefault::isXMLFileExist()) return nullptr;
    *doc = new (std::nothrow) tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!*doc) return nullptr;
    // The file is the engine's own, written in plain text: read as it is,
    // not through the resource cipher step, which would take settings that
    // happen to begin with the resource sign for a resource and lose them.
    std::string text;
    ResizableBufferAdapter<std::string> buffer(&text);
    if (FileUtils::getInstance()->getContents(UserDefaultLegacy::path(), &buffer) != FileUtils::Status::OK)
        text.clear();
    if (text.empty()) {
        cairn::log("can not read xml file");
        return nullptr;
    }
    (*doc)->Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = (*doc)->RootElement();
    if (!root) {
        cairn::log("read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* child = root->FirstChildElement();
    if (!child) {
        remove(UserDefaultLegacy::path().c_str());
        return nullptr;
    }
    for (; child; child = child->NextSiblingElement())
        if (strcmp(child->Name(), key) == 0) return child;
    return nullptr;
}

// Every element of the key's name goes: the first is the one the old
// builds read, and a later copy left behind would come back over the
// value that replaced it.
void userDefaultLegacyRemove(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* element) {
    if (element) {
        const std::string name = element->Name();
        tinyxml2::XMLNode* parent = element->Parent();
        for (tinyxml2::XMLElement* e = element; e;) {
            tinyxml2::XMLElement* next = e->NextSiblingElement(name.c_str());
            parent->DeleteChild(e);
            e = next;
        }
        userDefaultSaveLegacy(doc);
    }
    delete doc;
}

// The element's text, when the element exists and has a first child node.
bool userDefaultLegacyText(tinyxml2::XMLElement* element, std::string* text) {
    if (!element || !element->FirstChild()) return false;
    const char* v = element->FirstChild()->Value();
    *text = v ? v : "";
    return true;
}

// Moves a key still in the legacy file into the store. `adopt` parses the
// text, stores and flushes it, and answers whether it did; only then does
// the element leave the legacy file, so nothing is lost in between. An
// element without text is dropped; one that was not adopted stays.
bool userDefaultMigrateLegacy(const char* key, const std::function<bool(const std::string&)>& adopt) {
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* element = userDefaultLegacyLookup(key, &doc);
    std::string text;
    const bool hasText = userDefaultLegacyText(element, &text);
    if (hasText && adopt(text)) {
        userDefaultLegacyRemove(doc, element);
        return true;
    }
    if (hasText) element = nullptr;
    userDefaultLegacyRemove(doc, element);
    return false;
}

}  // namespace

void UserDefault::Store::put(const char* key, Entry e) {
    // Two statements: the lookup fills `doc`, which the removal then reads;
    // as arguments of one call their order would be left to the compiler.
    tinyxml2::XMLDocument* doc = nullptr;
    tinyxml2::XMLElement* element = userDefaultLegacyLookup(key, &doc);
    userDefaultLegacyRemove(doc, element);
    if (!key) return;
    set(key, std::move(e));
}

// ---------------------------------------------------------------------------
// UserDefault

UserDefault* UserDefault::s_userDefault = nullptr;

namespace {
// Guards s_userDefault for flushInstance from another thread.
std::mutex& userDefaultInstanceMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
}  // namespace

UserDefault::UserDefault() : _store(new Store) {
    UserDefaultLegacy::path() = os::cachesDirectory() + kUserDefaultLegacyFile;
    _store->load();
}

UserDefault::~UserDefault() {
    _store->write();
    delete _store;
}

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(userDefaultInstanceMutex());
    if (!s_userDefault) {
        static bool atExitRegistered = false;
        if (!atExitRegistered) {
            atExitRegistered = true;
            // Like the platform store, write out what the game set even when
            // nobody flushed before the process ended normally.
            atexit([] { flushInstance(); });
        }
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(userDefaultInstanceMutex());
    delete s_userDefault;
    s_userDefault = nullptr;
}

bool UserDefault::flushInstance() {
    std::lock_guard<std::mutex> lock(userDefaultInstanceMutex());
    return !s_userDefault || s_userDefault->flush();
}

const std::string& UserDefault::getXMLFilePath() { return UserDefaultLegacy::path(); }

bool UserDefault::isXMLFileExist() {
    return !UserDefaultLegacy::path().empty() && FileUtils::getInstance()->isFileExist(UserDefaultLegacy::path());
}

std::string UserDefault::getStoreFilePath() { return os::appDataDirectory() + kUserDefaultStoreFile; }

bool UserDefault::flush() { return _store->write(); }

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    {
        std::lock_guard<std::mutex> lock(_store->mutex);
        if (_store->entries.erase(key) > 0) {
            _store->dirty = true;
            ++_store->generation;
        }
    }
    flush();
}

// Getters: a key still in the legacy file moves into the store first.

namespace {

// `adopt` parses the legacy text into the value and may refuse it, leaving the
// element in the file; `convert` reads a stored entry of any kind. The store's
// type comes in deduced, since its name is private to UserDefault.
template <class Value, class StoreT, class Setter, class Adopt, class Convert>
Value userDefaultGet(UserDefault& self, StoreT* store, Setter setter, const char* key, const Value& defaultValue,
                     Adopt adopt, Convert convert) {
    Value value{};
    if (userDefaultMigrateLegacy(key, [&](const std::string& text) {
            if (!adopt(text, value)) return false;
            (self.*setter)(key, value);
            self.flush();
            return true;
        }))
        return value;
    typename StoreT::Entry e;
    if (!key || !store->find(key, &e)) return defaultValue;
    return convert(e);
}

}  // namespace

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setBoolForKey, key, defaultValue,
        [](const std::string& text, bool& value) {
            value = text == "true";
            return true;
        },
        [&](const Store::Entry& e) {
            switch (e.kind) {
                case Store::Kind::BOOL:
                    return e.b;
                case Store::Kind::INTEGER:
                    return e.i != 0;
                case Store::Kind::FLOAT:
                case Store::Kind::DOUBLE:
                    return e.d != 0.0;
                case Store::Kind::STRING:
                    return userDefaultTextAsBool(e.s);
                case Store::Kind::DATA:
                    return defaultValue;
            }
            return defaultValue;
        });
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setIntegerForKey, key, defaultValue,
        [](const std::string& text, int& value) {
            value = utils::atoi(text.c_str());
            return true;
        },
        [&](const Store::Entry& e) {
            switch (e.kind) {
                case Store::Kind::BOOL:
                    return e.b ? 1 : 0;
                case Store::Kind::INTEGER:
                    return saturatingCast<int>(static_cast<double>(e.i));
                case Store::Kind::FLOAT:
                case Store::Kind::DOUBLE:
                    if (!(e.d == e.d)) return 0;
                    if (e.d >= 2147483647.0) return 2147483647;
                    if (e.d <= -2147483648.0) return -2147483647 - 1;
                    return saturatingCast<int>(e.d);
                case Store::Kind::STRING:
                    return utils::atoi(e.s.c_str());
                case Store::Kind::DATA:
                    return defaultValue;
            }
            return defaultValue;
        });
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setFloatForKey, key, defaultValue,
        [](const std::string& text, float& value) {
            value = static_cast<float>(atof(text.c_str()));
            return true;
        },
        [&](const Store::Entry& e) {
            switch (e.kind) {
                case Store::Kind::BOOL:
                    return e.b ? 1.0f : 0.0f;
                case Store::Kind::INTEGER:
                    return static_cast<float>(e.i);
                case Store::Kind::FLOAT:
                case Store::Kind::DOUBLE:
                    return static_cast<float>(e.d);
                case Store::Kind::STRING:
                    return static_cast<float>(atof(e.s.c_str()));
                case Store::Kind::DATA:
                    return defaultValue;
            }
            return defaultValue;
        });
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setDoubleForKey, key, defaultValue,
        [](const std::string& text, double& value) {
            value = atof(text.c_str());
            return true;
        },
        [&](const Store::Entry& e) {
            switch (e.kind) {
                case Store::Kind::BOOL:
                    return e.b ? 1.0 : 0.0;
                case Store::Kind::INTEGER:
                    return static_cast<double>(e.i);
                case Store::Kind::FLOAT:
                case Store::Kind::DOUBLE:
                    return e.d;
                case Store::Kind::STRING:
                    return atof(e.s.c_str());
                case Store::Kind::DATA:
                    return defaultValue;
            }
            return defaultValue;
        });
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setStringForKey, key, defaultValue,
        [](const std::string& text, std::string& value) {
            value = text;
            return true;
        },
        [&](const Store::Entry& e) -> std::string {
            char number[64];
            switch (e.kind) {
                case Store::Kind::BOOL:
                    return e.b ? "1" : "0";
                case Store::Kind::INTEGER:
                    snprintf(number, sizeof(number), "%lld", e.i);
                    return number;
                case Store::Kind::FLOAT:
                case Store::Kind::DOUBLE:
                    snprintf(number, sizeof(number), "%.17g", e.d);
                    return number;
                case Store::Kind::STRING:
                    return e.s;
                case Store::Kind::DATA:
                    return defaultValue;
            }
            return defaultValue;
        });
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    return userDefaultGet(
        *this, _store, &UserDefault::setDataForKey, key, defaultValue,
        [](const std::string& text, Data& value) {
            unsigned char* decoded = nullptr;
            int n = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<unsigned>(text.size()), &decoded);
            // Undecodable: the element stays in the file.
            if (!decoded) return false;
            value.fastSet(decoded, n);
            return true;
        },
        [&](const Store::Entry& e) {
            if (e.kind != Store::Kind::DATA) return defaultValue;
            Data out;
            out.copy(reinterpret_cast<const unsigned char*>(e.s.data()), static_cast<int64_t>(e.s.size()));
            return out;
        });
}

// Setters: drop the key from the legacy file first, so an old value can
// never come back over a new one.

void UserDefault::setBoolForKey(const char* key, bool value) { _store->put(key, Store::Entry(value)); }

void UserDefault::setIntegerForKey(const char* key, int value) {
    _store->put(key, Store::Entry(Store::Kind::INTEGER, static_cast<long long>(value)));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    _store->put(key, Store::Entry(Store::Kind::FLOAT, static_cast<double>(value)));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    _store->put(key, Store::Entry(Store::Kind::DOUBLE, value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    _store->put(key, Store::Entry(Store::Kind::STRING, value));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    std::string bytes;
    if (!value.isNull())
        bytes.assign(reinterpret_cast<const char*>(value.getBytes()), static_cast<size_t>(value.getSize()));
    _store->put(key, Store::Entry(Store::Kind::DATA, std::move(bytes)));
}

}  // namespace cairn
