#pragma once
// The packed resource store: the "FD" index names, for each packed
// resource, the pack file that holds it and its offset and size. Entries
// ending in ".mp3" are kept apart and only ever copied out to the writable
// folder.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Data.h"

namespace cairn {

class Decrypt {
public:
    struct Entry {
        std::string name;
        std::string packPath;  // empty when the pack file was not found
        int32_t offset = 0;
        int32_t size = 0;
    };

    // Creates the store on first use. The pointer is published before the
    // index loads, so lookups made while it loads (resolving "FD" and the
    // pack files may fall back to the store) find this store.
    static Decrypt* getInstance();
    static void destroyInstance();
    // The instance when there is one, without making one.
    static Decrypt* peekInstance() { return s_instance; }

    // The resource key and sign used by the cipher step of the store and
    // the file utilities. Both are settings of the running program; until
    // one is handed over, the built-in defaults apply. An empty key or sign
    // switches the cipher step off. Neither ever reaches a log.
    static void setResourceKeyAndSign(const std::string& key, const std::string& sign);
    static void resetResourceKeyAndSign();
    // The built-in key and sign. The shell's script key and sign are a
    // setting apart but start from the same values.
    static void defaultKeyAndSign(std::string& key, std::string& sign);

    // The cipher step on bytes read from a file or a pack: when they start
    // with the sign, the rest is deciphered (an empty result when that
    // fails); otherwise they are used as they are. Returns true when
    // `bytes` was signed, in which case `out` holds the deciphered bytes.
    static bool decipherIfSigned(const unsigned char* bytes, size_t size, Data* out);

    virtual ~Decrypt();
    virtual bool init();

    void loadIndex();
    // The store name when the main entries hold `name` (with or without the
    // marker), else the empty string.
    std::string getFileFullPath(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The entry's bytes after the cipher step; empty when missing or when
    // the pack cannot give all of its bytes.
    Data getFileData(const std::string& name, bool fromSoundEntries = false) const;
    // Copies the sound entries into "sfx/" of the writable folder, once
    // (while that folder is missing).
    void outMp3File();

    const std::unordered_map<std::string, Entry>& mainEntries() const { return _mainEntries; }
    const std::unordered_map<std::string, Entry>& soundEntries() const { return _soundEntries; }

private:
    Decrypt() = default;
    static std::string stripMarker(const std::string& name);

    std::unordered_map<std::string, Entry> _mainEntries;
    std::unordered_map<std::string, Entry> _soundEntries;

    static Decrypt* s_instance;
};

}  // namespace cairn
