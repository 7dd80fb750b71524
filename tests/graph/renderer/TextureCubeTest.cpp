// Cube textures: six faces uploaded in order with the layout their images
// have, and a missing face that fails without leaving a GL object.
#include <cstdio>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "image/Image.h"
#include "platform/GLRecorder.h"
#include "renderer/TextureCube.h"

using namespace cairn;
using namespace cairn::texturetest;

namespace {

class TextureCubeTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        for (int i = 0; i < 6; ++i) {
            const unsigned char colour[4] = {static_cast<unsigned char>(40 * i), 10, 20, 255};
            faces.push_back(writeSolidPng(dir.file("face" + std::to_string(i) + ".png"), 2, 2, colour));
        }
    }
    test::TempDir dir;
    std::vector<std::string> faces;
};

}  // namespace

TEST_F(TextureCubeTest, SixFacesAreUploadedInOrder) {
    // One face without alpha: it goes up as RGB.
    Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile(test::fixturePath("textures/rgb.png")));
    faces[3] = test::fixturePath("textures/rgb.png");

    gl::Recorder rec(true);
    TextureCube* cube = TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube->getName(), 0u);
    std::vector<std::string> uploads;
    for (const gl::Call& call : rec.calls())
        if (call.name == "glTexImage2D")
            uploads.push_back(std::to_string(static_cast<int>(call.args[0])) + " " +
                              std::to_string(static_cast<int>(call.args[2])));
    EXPECT_EQ(uploads, (std::vector<std::string>{"34069 6408", "34070 6408", "34071 6408", "34072 6407", "34073 6408",
                                                 "34074 6408"}));
    EXPECT_EQ(cube->getPixelsWide(), 0);  // only the name is set
    EXPECT_EQ(cube->getImagePaths()[5], faces[5]);

    // Reloading replaces the GL object and deletes the old one.
    const GLuint first = cube->getName();
    rec.clear();
    EXPECT_TRUE(cube->reloadTexture());
    EXPECT_NE(cube->getName(), first);
    EXPECT_EQ(rec.texts("glDeleteTextures").size(), 1u);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);

    // Parameters leave no cube map bound on unit 0.
    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureCubeTest, MissingOrBrokenFaceFailsWithoutAGLObject) {
    ASSERT_TRUE(dir.write("broken.png", "not an image"));
    const std::string bad[] = {dir.file("absent.png"), dir.file("broken.png")};
    for (const std::string& face : bad) {
        SCOPED_TRACE(face);
        test::LogCapture logs;
        gl::Recorder rec(true);
        EXPECT_EQ(TextureCube::create(faces[0], faces[1], face, faces[3], faces[4], faces[5]), nullptr);
        EXPECT_EQ(rec.count("glGenTextures"), 0u);
        EXPECT_TRUE(logs.contains("TextureCube: face"));
    }

    // A reload that fails keeps the cube map it had.
    TextureCube* cube = TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(cube, nullptr);
    const GLuint name = cube->getName();
    ASSERT_EQ(std::remove(faces[0].c_str()), 0);
    EXPECT_FALSE(cube->reloadTexture());
    EXPECT_EQ(cube->getName(), name);
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
}
