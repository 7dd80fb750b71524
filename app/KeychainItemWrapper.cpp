#include "KeychainItemWrapper.h"

#include <mutex>

#include "base/Log.h"
#include "platform/Keychain.h"

namespace keychainitemwrapper_cpp {
const char kArchiveMagic[] = "cairn-archive 1\n";
}

KeychainItemWrapper* KeychainItemWrapper::getInstance() {
    static std::once_flag once;
    static KeychainItemWrapper* instance = nullptr;
    std::call_once(once, [] { instance = new KeychainItemWrapper(); });
    return instance;
}

void KeychainItemWrapper::initWithIdentifier(const std::string& bundleId) { getInstance()->setBundleid(bundleId); }

void KeychainItemWrapper::setObject(const std::string& object, const std::string& key) {
    KeychainItemWrapper* k = getInstance();
    const bool saved = k->keychainSaveData(object, k->bundleid(), key);
    // The key names the item; the object (the device id among them) never
    // reaches the log.
    cairn::log("keychain: item \"%s\" %s", key.c_str(), saved ? "saved" : "could not be saved");
}

std::string KeychainItemWrapper::objectForKey(const std::string& key) {
    KeychainItemWrapper* k = getInstance();
    std::string object;
    if (!k->keychainGetData(k->bundleid(), key, object)) return "";
    return object;
}

std::string KeychainItemWrapper::archive(const std::string& object) {
    return keychainitemwrapper_cpp::kArchiveMagic + object;
}

bool KeychainItemWrapper::unarchive(const std::string& data, std::string& object, std::string& reason) {
    const std::string magic = keychainitemwrapper_cpp::kArchiveMagic;
    if (data.compare(0, magic.size(), magic) != 0) {
        reason = "not an archive";
        return false;
    }
    object = data.substr(magic.size());
    return true;
}

bool KeychainItemWrapper::keychainSaveData(const std::string& object, const std::string& account,
                                           const std::string& service) {
    cairn::os::keychain::remove(account, service);
    return cairn::os::keychain::add(account, service, archive(object));
}

bool KeychainItemWrapper::keychainGetData(const std::string& account, const std::string& service, std::string& object) {
    std::string data;
    if (!cairn::os::keychain::find(account, service, data)) return false;
    std::string reason;
    if (!unarchive(data, object, reason)) {
        cairn::log("Unarchive of search data where %s failed of %s ", service.c_str(), reason.c_str());
        object.clear();
        return false;
    }
    return true;
}

bool KeychainItemWrapper::keychainUpdataData(const std::string& object, const std::string& account,
                                             const std::string& service) {
    return cairn::os::keychain::update(account, service, archive(object));
}

void KeychainItemWrapper::keychainDelete(const std::string& account, const std::string& service) {
    cairn::os::keychain::remove(account, service);
}
