/*
 * Runs the tests against a null GL table with one Director, made before the first test and ended
 * after the last. It also brings back the loader and two registrations that the loader tests build
 * on.
 */
#include "StudioTestSupport.h"

#include "SceneGraphTestSupport.h"
#include "editor-support/studio/readers/SingleNodeReader.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "platform/GL.h"

namespace cairn {
namespace studiotest {

namespace {

class StudioDirector : public ::testing::Environment {
public:
    void SetUp() override {
        _oldTable = gl::install(gl::nullTable());
        sgtest::installView(Director::getInstance(), 128, 128);
    }
    void TearDown() override {
        // The loader and the Director end while the null table is still installed; the old one
        // comes back last.
        CSLoader::destroyInstance();
        sgtest::endDirector(Director::getInstance());
        gl::install(_oldTable);
    }

private:
    gl::Table _oldTable{};
};

::testing::Environment* const s_studioDirector = ::testing::AddGlobalTestEnvironment(new StudioDirector());

}  // namespace

void resetLoaderRegistry() {
    CSLoader::destroyInstance();
    ObjectFactory::TypeEntry("WidgetReader", &studio::WidgetReader::createInstance);
    ObjectFactory::TypeEntry("ComExtensionData", &studio::ComExtensionData::createInstance);
    CSLoader::getInstance();
}

}  // namespace studiotest
}  // namespace cairn
