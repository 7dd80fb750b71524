#include "extension/assets-manager/ZipUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "base/ZipUtils.h"

namespace cairn {
namespace extension {
namespace zipunpacker_cpp {

namespace fs = std::filesystem;

constexpr size_t kNameBuffer = 512;
constexpr size_t kCopyBuffer = 8192;
// The "version made by" host of archives that carry Unix mode bits.
constexpr unsigned kUnixHost = 3;

// Creates each missing directory of `relative` below `root`, refusing any
// component on disk that is not a real directory (a link among them would
// carry later writes out of the root).
bool makeDirectoriesBelow(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        if (slash > start) {
            path += relative.substr(start, slash - start);
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) return false;
            } else if (errno != ENOENT || (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)) {
                return false;
            }
            path += '/';
        }
        start = slash + 1;
    }
    return true;
}

std::string parentOf(const std::string& relative) {
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Copies the open entry to a new file; false on a read or write error, a
// CRC mismatch (reported by minizip when the entry is closed) or when it
// would write more than `budget` holds (then `overBudget` is set). What it
// writes is taken from `budget`.
bool copyEntry(unzFile zip, const std::string& target, uint64_t& budget, bool& overBudget) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<char> buffer(kCopyBuffer);
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (static_cast<uint64_t>(n) > budget) {
            overBudget = true;
            ok = false;
            break;
        }
        budget -= static_cast<uint64_t>(n);
        const char* p = buffer.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        if (!ok) break;
    }
    if (::close(fd) != 0) ok = false;
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    return ok;
}

// Records the bytes [start, end) of an entry's compressed data; false when
// they overlap another entry's. Entries of the central directory may all
// name the same data, so a package of a few kilobytes would unpack to
// gigabytes: every entry must have data of its own.
bool claimData(std::map<uint64_t, uint64_t>& spans, uint64_t start, uint64_t end) {
    if (end <= start) end = start + 1;
    auto next = spans.lower_bound(start);
    if (next != spans.end() && next->first < end) return false;
    if (next != spans.begin() && std::prev(next)->second > start) return false;
    spans.emplace(start, end);
    return true;
}

// Sums the sizes the entries declare; false, logged, past the budget, so
// that an archive that says what it is is refused before it writes a byte.
bool declaredSizesFit(unzFile zip, const std::string& zipPath, uint64_t budget) {
    uint64_t total = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        total = info.uncompressed_size > UINT64_MAX - total ? UINT64_MAX : total + info.uncompressed_size;
        if (total > budget) {
            log("ZipUnpacker: %s would unpack to more than %llu bytes, the most an archive of its size may",
                zipPath.c_str(), static_cast<unsigned long long>(budget));
            return false;
        }
    }
    // An unreadable header is reported by the extraction that follows.
    return true;
}

bool extractAll(unzFile zip, const std::string& staging, const std::string& zipPath, uint64_t budget) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        log("ZipUnpacker: %s is not a readable archive", zipPath.c_str());
        return false;
    }
    if (global.number_entry == 0) return true;
    if (!declaredSizesFit(zip, zipPath, budget)) return false;
    if (unzGoToFirstFile(zip) != UNZ_OK) {
        log("ZipUnpacker: %s has no readable first entry", zipPath.c_str());
        return false;
    }
    std::map<uint64_t, uint64_t> spans;
    for (;;) {
        unz_file_info64 info{};
        char name[kNameBuffer] = {0};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            log("ZipUnpacker: %s holds an unreadable entry header", zipPath.c_str());
            return false;
        }
        const std::string entry(name, info.size_filename);
        if (!isSafeZipEntryName(entry)) {
            log("ZipUnpacker: %s: entry \"%s\" would be written outside its folder", zipPath.c_str(), name);
            return false;
        }
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        if ((info.version >> 8) == kUnixHost && S_ISLNK(mode)) {
            log("ZipUnpacker: %s: entry \"%s\" is a link", zipPath.c_str(), name);
            return false;
        }
        const bool directory = entry.back() == '/';
        if (!makeDirectoriesBelow(staging, directory ? entry : parentOf(entry))) {
            log("ZipUnpacker: %s: cannot create the folder of \"%s\"", zipPath.c_str(), name);
            return false;
        }
        if (!directory) {
            if (unzOpenCurrentFile(zip) != UNZ_OK) {
                log("ZipUnpacker: %s: cannot open entry \"%s\"", zipPath.c_str(), name);
                return false;
            }
            const uint64_t start = unzGetCurrentFileZStreamPos64(zip);
            const uint64_t length = info.compressed_size;
            if (!claimData(spans, start, length > UINT64_MAX - start ? UINT64_MAX : start + length)) {
                log("ZipUnpacker: %s: entry \"%s\" shares its data with another entry", zipPath.c_str(), name);
                unzCloseCurrentFile(zip);
                return false;
            }
            bool overBudget = false;
            if (!copyEntry(zip, staging + entry, budget, overBudget)) {
                if (overBudget) {
                    log("ZipUnpacker: %s: entry \"%s\" unpacks past what its entries declare", zipPath.c_str(), name);
                    return false;
                }
                log("ZipUnpacker: %s: entry \"%s\" is damaged or cannot be written", zipPath.c_str(), name);
                return false;
            }
        }
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE) return true;
        if (next != UNZ_OK) {
            log("ZipUnpacker: %s: cannot move past entry \"%s\"", zipPath.c_str(), name);
            return false;
        }
    }
}

// Moves the staged tree into the root, directories first. Only real
// directories and regular files were staged; the root side is checked for
// links again, since it is not ours.
bool moveInto(const std::string& staging, const std::string& root) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) return false;
    for (const fs::path& p : entries) {
        const std::string relative = p.lexically_relative(staging).generic_string();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            if (!makeDirectoriesBelow(root, relative)) return false;
            continue;
        }
        if (!makeDirectoriesBelow(root, parentOf(relative))) return false;
        const std::string target = root + relative;
        struct stat old {};
        if (::lstat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) return false;
        if (std::rename(p.c_str(), target.c_str()) != 0) return false;
    }
    return true;
}

}  // namespace zipunpacker_cpp

uint64_t unpackBudget(uint64_t archiveBytes) {
    const uint64_t room = kMaxUnpackedBytes - kUnpackAllowance;
    if (archiveBytes >= room / kMaxUnpackRatio) return kMaxUnpackedBytes;
    return archiveBytes * kMaxUnpackRatio + kUnpackAllowance;
}

bool isSafeZipEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

bool unpackZipSafely(const std::string& zipPath, const std::string& root) {
    using namespace zipunpacker_cpp;
    if (root.empty()) return false;
    const std::string dest = root.back() == '/' ? root : root + "/";
    const std::string staging = zipPath + ".unpacking/";
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (::mkdir(staging.c_str(), 0755) != 0) {
        log("ZipUnpacker: cannot create %s (%s)", staging.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = false;
    unzFile zip = openZipArchive(zipPath, "ZipUnpacker");
    if (!zip) {
        log("ZipUnpacker: cannot open %s as an archive", zipPath.c_str());
    } else {
        struct stat st {};
        const uint64_t size = ::stat(zipPath.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        ok = extractAll(zip, staging, zipPath, unpackBudget(size));
        unzClose(zip);
    }
    if (ok) {
        struct stat st {};
        ok = (::lstat(dest.c_str(), &st) == 0 ? S_ISDIR(st.st_mode) : ::mkdir(dest.c_str(), 0755) == 0) &&
             moveInto(staging, dest);
        if (!ok) log("ZipUnpacker: cannot move the content of %s into %s", zipPath.c_str(), dest.c_str());
    }
    fs::remove_all(staging, ec);
    return ok;
}

}  // namespace extension
}  // namespace cairn
