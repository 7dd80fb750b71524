// Converting editor documents into scene buffers: every buffer against a
// reviewed printout, the walk to the content element, the version carried
// between documents, and buffers that stay the caller's while others are
// converted.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "SceneFixtureSupport.h"
#include "StudioTestSupport.h"
#include "TestSupport.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"
#include "editor-support/studio/readers/ComAudioReader.h"
#include "editor-support/studio/readers/ProjectNodeReader.h"

using namespace cairn;
using namespace cairn::studiotest;
using studio::CsdToBinaryConverter;

namespace {

using BuilderPtr = std::unique_ptr<flatbuffers::FlatBufferBuilder>;

bool converterVerifies(const BuilderPtr& b) {
    flatbuffers::Verifier verifier(b->GetBufferPointer(), b->GetSize());
    return verifier.VerifyBuffer<CSBRootTable>(nullptr);
}

std::string converterPrinted(const BuilderPtr& b) { return printScene(b->GetBufferPointer()); }

class CsdConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLoaderRegistry();
        conv = CsdToBinaryConverter::getInstance();
        ASSERT_NE(conv, nullptr);
        conv->enterSimulatorMode();
    }
    CsdToBinaryConverter* conv = nullptr;
    SceneFixtures fixtures;
};

// Golden printouts in tests/fixtures/studio/scenes/<name>.csd.txt; with
// CAIRN_UPDATE_GOLDEN=1 they are written instead of compared.
TEST_F(CsdConverterTest, EveryDocumentMatchesItsReviewedPrintout) {
    for (const char* name : {"sprites", "effects", "classes", "nested", "ui", "grouped"}) {
        SCOPED_TRACE(name);
        BuilderPtr b = conv->createBufferFromCsdFile(std::string(name) + ".csd");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(converterVerifies(b));
        const std::string golden = SceneFixtures::file(std::string(name) + ".csd.txt");
        const char* update = std::getenv("CAIRN_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::ofstream(golden, std::ios::binary) << converterPrinted(b);
            continue;
        }
        EXPECT_EQ(converterPrinted(b), test::readFile(golden));
    }
}

TEST_F(CsdConverterTest, FindsTheContentAfterAPropertyGroupWithChildren) {
    BuilderPtr b = conv->createBufferFromCsdFile("grouped.csd");
    ASSERT_NE(b, nullptr);
    const CSBRootTable* root = flatbuffers::GetRoot<CSBRootTable>(b->GetBufferPointer());
    EXPECT_EQ(root->version()->str(), "2.1.0.0");
    ASSERT_NE(root->nodeTree(), nullptr);
    EXPECT_EQ(root->nodeTree()->classname()->str(), "Node");

    // The next document has no version of its own and keeps that one.
    b = conv->createBufferFromCsdContent("<F><Content><ObjectData /></Content></F>", "inline");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(flatbuffers::GetRoot<CSBRootTable>(b->GetBufferPointer())->version()->str(), "2.1.0.0");
}

TEST_F(CsdConverterTest, DocumentsWithoutAContentElementGiveNothing) {
    const struct {
        const char* source;
        const char* text;
    } cases[] = {
        {"only a content with attributes", "<F><Content ctype=\"x\"><Other /></Content></F>"},
        {"content as the root", "<Content><ObjectData /></Content>"},
        {"not XML", "<F><Content>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        test::LogCapture logs;
        EXPECT_EQ(conv->createBufferFromCsdContent(c.text, c.source), nullptr) << c.source;
        EXPECT_TRUE(logs.contains(std::string(c.source) + " cannot be converted")) << c.source;
    }
    EXPECT_EQ(conv->createBufferFromCsdFile("no_content.csd"), nullptr);
    EXPECT_EQ(conv->createBufferFromCsdFile("absent.csd"), nullptr);
}

TEST_F(CsdConverterTest, ABufferStaysValidWhileOthersAreConverted) {
    BuilderPtr outer = conv->createBufferFromCsdFile("nested.csd");
    ASSERT_NE(outer, nullptr);
    const std::string before = converterPrinted(outer);
    for (int i = 0; i < 3; ++i) {
        BuilderPtr inner = conv->createBufferFromCsdFile("sprites.csd");
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(converterVerifies(inner));
    }
    EXPECT_TRUE(converterVerifies(outer));
    EXPECT_EQ(converterPrinted(outer), before);
    // Each buffer lists only the sheets its own document named.
    BuilderPtr plain = conv->createBufferFromCsdFile("ui.csd");
    EXPECT_EQ(flatbuffers::GetRoot<CSBRootTable>(plain->GetBufferPointer())->textures()->size(), 0u);
    EXPECT_EQ(conv->builder(), nullptr);
    EXPECT_TRUE(conv->plists().empty());
}

TEST_F(CsdConverterTest, SheetFramesListTheirPlistButMarkedFramesAreFilesInSimulatorMode) {
    BuilderPtr b = conv->createBufferFromCsdFile("sprites.csd");
    ASSERT_NE(b, nullptr);
    const auto* textures = flatbuffers::GetRoot<CSBRootTable>(b->GetBufferPointer())->textures();
    ASSERT_EQ(textures->size(), 1u);  // the "PlistSubImage" frame; the marked one is a file
    EXPECT_EQ(textures->Get(0)->str(), "quad.plist");
}

struct ProjectNodeCase {
    const char* element;
    const char* fileName;
    bool speedStored;
    float speed;
};

TEST_F(CsdConverterTest, ProjectNodesStoreTheBinaryNameAndTheSpeed) {
    const ProjectNodeCase cases[] = {
        {"<O InnerActionSpeed=\"2.5\"><FileData Path=\"ui/menu.csd\" /></O>", "ui/menu.csb", true, 2.5f},
        {"<O><FileData Path=\"ui/menu\" /></O>", "ui/menu.csb", true, 1.0f},
        {"<O InnerActionSpeed=\"0\"><FileData Path=\"ui.old/menu\" /></O>", "ui.csb", false, 0.0f},
        {"<O />", "", true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.element), tinyxml2::XML_SUCCESS);
        flatbuffers::FlatBufferBuilder b;
        auto options = studio::ProjectNodeReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), &b);
        b.Finish(options);
        const auto* table = flatbuffers::GetRoot<CSBProjectNodeOptionsTable>(b.GetBufferPointer());
        EXPECT_EQ(table->fileName()->str(), c.fileName);
        EXPECT_EQ(reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(CSBProjectNodeOptionsTable::VT_INNERACTIONSPEED), c.speedStored);
        EXPECT_FLOAT_EQ(table->innerActionSpeed(), c.speed);
    }
}

TEST_F(CsdConverterTest, AudioEntriesStoreLoopOnlyForTrueAndAWholeVolume) {
    const struct {
        const char* element;
        bool loop;
        int volume;
    } cases[] = {
        {"<O Loop=\"True\" Volume=\"100\" />", true, 100},
        {"<O Loop=\"true\" Volume=\"0.9\" />", false, 0},
        {"<O Volume=\"1e30\" />", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.element), tinyxml2::XML_SUCCESS);
        flatbuffers::FlatBufferBuilder b;
        b.Finish(studio::ComAudioReader::getInstance()->buildOptionsFromCsd(doc.RootElement(), &b));
        const auto* table = flatbuffers::GetRoot<CSBComAudioOptionsTable>(b.GetBufferPointer());
        EXPECT_EQ(table->loop(), c.loop);
        EXPECT_EQ(table->volume(), c.volume);
        EXPECT_FALSE(reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(CSBComAudioOptionsTable::VT_ENABLED));
    }
}

}  // namespace
