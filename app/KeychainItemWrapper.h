#pragma once
// The device identifier's keychain item: generic passwords by account (the
// bundle identifier) and service (the key), always accessible. Values are
// stored archived; an item that does not unarchive reads as missing.
#include <string>

class KeychainItemWrapper {
public:
    static KeychainItemWrapper* getInstance();
    static void destroyTobel() {}

    static void initWithIdentifier(const std::string& bundleId);
    // Logs only whether the save worked ("%d"), never the value.
    static void setObject(const std::string& object, const std::string& key);
    // "" when there is no readable item.
    static std::string objectForKey(const std::string& key);

    bool keychainSaveData(const std::string& object, const std::string& account, const std::string& service);
    // False when there is no item or it does not unarchive.
    bool keychainGetData(const std::string& account, const std::string& service, std::string& object);
    bool keychainUpdataData(const std::string& object, const std::string& account, const std::string& service);
    void keychainDelete(const std::string& account, const std::string& service);

    const std::string& bundleid() const { return _bundleid; }
    void setBundleid(const std::string& id) { _bundleid = id; }

    // The archive form of a stored text.
    static std::string archive(const std::string& object);
    static bool unarchive(const std::string& data, std::string& object, std::string& reason);

private:
    KeychainItemWrapper() = default;
    std::string _bundleid;
};
