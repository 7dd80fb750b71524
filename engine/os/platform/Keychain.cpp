#include "platform/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/FileOpen.h"
#include "platform/Bundle.h"
#include "platform/KeychainTesting.h"

namespace cairn {
namespace os {
namespace keychain {

namespace keychain_cpp {
std::string hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string folder() { return appDataDirectory() + "Keychain/"; }

bool ensureFolder() {
    const std::string data = appDataDirectory();
    // The data directory may not exist yet on a first launch.
    std::string partial;
    for (size_t i = 1; i <= data.size(); ++i) {
        if (i == data.size() || data[i] == '/') {
            partial = data.substr(0, i);
            if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    const std::string dir = folder();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    chmod(dir.c_str(), 0700);
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace keychain_cpp

std::string itemPath(const std::string& account, const std::string& service) {
    return keychain_cpp::folder() + keychain_cpp::hex(account) + "." + keychain_cpp::hex(service);
}

bool add(const std::string& account, const std::string& service, const std::string& data) {
    if (!keychain_cpp::ensureFolder()) return false;
    const std::string path = itemPath(account, service);
    const std::string temp = path + ".tmp";
    int fd = openForWriting(temp, "Keychain", WriteMode::Truncate, 0600);
    if (fd < 0) return false;
    fchmod(fd, 0600);
    bool ok = keychain_cpp::writeAll(fd, data) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool find(const std::string& account, const std::string& service, std::string& data) {
    data.clear();
    int fd = openForReading(itemPath(account, service), "Keychain");
    if (fd < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > (1u << 20)) {  // no item is this large; refuse rather than grow
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) data.clear();
    return ok;
}

bool update(const std::string& account, const std::string& service, const std::string& data) {
    struct stat st;
    if (::stat(itemPath(account, service).c_str(), &st) != 0) return false;
    return add(account, service, data);
}

bool remove(const std::string& account, const std::string& service) {
    return ::unlink(itemPath(account, service).c_str()) == 0 || errno == ENOENT;
}

}  // namespace keychain
}  // namespace os
}  // namespace cairn
