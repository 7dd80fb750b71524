#pragma once
// A temporary bundle and data directory for the file utilities, with fresh
// singletons for each test.
#include <gtest/gtest.h>

#include <string>

#include "BaseSupport.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"

namespace cairn {
namespace test {

class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
        Decrypt::resetResourceKeyAndSign();
        os::Bundle::setMainBundlePath(bundle.path());
        os::setAppDataDirectory(data.path());
        fu = FileUtils::getInstance();
        ASSERT_NE(fu, nullptr);
    }
    void TearDown() override {
        Decrypt::destroyInstance();
        FileUtils::destroyInstance();
        Decrypt::resetResourceKeyAndSign();
    }
    // Writes a file below the bundle and returns its full path.
    std::string put(const std::string& name, const std::string& content = "x") {
        EXPECT_TRUE(bundle.write(name, content));
        return bundle.file(name);
    }
    std::string inBundle(const std::string& name) const { return bundle.file(name); }

    TempDir bundle;
    TempDir data;
    FileUtils* fu = nullptr;
};

}  // namespace test
}  // namespace cairn
