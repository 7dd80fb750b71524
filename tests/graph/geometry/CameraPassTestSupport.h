#pragma once
// Shared pieces of the camera-pass tests: a switch that hides the driver's
// vertex-array objects, a probe that draws a clip-space rectangle at a
// chosen depth, and a renderer whose queues can be read.
#include <gtest/gtest.h>

#include <string>

#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "core/Configuration.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Node.h"

namespace cairn {
namespace camerapass {

inline const GLubyte* GL_APIENTRY extensionsWithoutVAO(GLenum pname) {
    static std::string filtered;
    const GLubyte* real = gl::nullTable().GetString(pname);
    if (pname != GL_EXTENSIONS) return real;
    filtered = "GL_OES_mapbuffer";
    return reinterpret_cast<const GLubyte*>(filtered.c_str());
}

// Makes the configuration report vertex-array objects as the real driver
// does (true) or as missing (false). Objects made afterwards use that path.
inline void useVAOs(bool on) {
    glstate::bindVAO(0);
    if (on) {
        Configuration::getInstance()->gatherGPUInfo();
        return;
    }
    gl::Table table = gl::g_table;
    table.GetString = extensionsWithoutVAO;
    gl::Table previous = gl::install(table);
    Configuration::getInstance()->gatherGPUInfo();
    gl::install(previous);
}

// A rectangle in clip coordinates at clip depth z, drawn with depth test
// LESS, writing its depth when `writeDepth`.
class DepthProbe {
public:
    DepthProbe() {
        const char* vs =
            "attribute vec4 a_position; uniform vec4 u_color; varying vec4 v_color;\n"
            "void main() { gl_Position = a_position; v_color = u_color; }\n";
        const char* fs = "precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }\n";
        _program = test::linkProgram(vs, fs, {"a_position"});
    }
    ~DepthProbe() { glstate::deleteProgram(_program); }

    void draw(float left, float bottom, float right, float top, float z, const Color4F& color,
              bool writeDepth = false) {
        const GLfloat corners[] = {left, bottom, z, 1, right, bottom, z, 1, left, top, z, 1, right, top, z, 1};
        glstate::useProgram(_program);
        glUniform4f(glGetUniformLocation(_program, "u_color"), color.r, color.g, color.b, color.a);
        glstate::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(1u);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
        glDisable(GL_CULL_FACE);
        glstate::blendFunc(GL_ONE, GL_ZERO);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }
    // The whole viewport.
    void fill(float z, const Color4F& color) { draw(-1, -1, 1, 1, z, color); }

private:
    GLuint _program = 0;
};

// A renderer whose main queue can be read before it is drawn.
class QueueRenderer : public Renderer {
public:
    RenderQueue& mainQueue() { return _renderGroups[0]; }
};

// Paints the left half of the viewport at clip depth z (depth test LESS,
// depth written), from a command of the 2D queue or, with `as3D`,
// of the opaque 3D queue.
class OpaqueQuadNode : public Node {
public:
    static OpaqueQuadNode* create(DepthProbe* probe, float z, const Color4F& color, unsigned short mask, bool as3D) {
        auto* node = new OpaqueQuadNode();
        node->init();
        node->_probe = probe;
        node->_z = z;
        node->_color = color;
        node->_as3D = as3D;
        node->setCameraMask(mask);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        _command.init(0, transform, _as3D ? FLAGS_RENDER_AS_3D : 0);
        _command.setTransparent(false);
        _command.func = [this] {
            _probe->draw(-1, -1, 0, 1, _z, _color, true);
            // Behind the renderer's back: let it set what it needs again.
            glstate::forgetStateRecords();
        };
        renderer->addCommand(&_command);
    }

private:
    DepthProbe* _probe = nullptr;
    float _z = 0;
    Color4F _color;
    bool _as3D = false;
    CustomCommand _command;
};

}  // namespace camerapass
}  // namespace cairn
