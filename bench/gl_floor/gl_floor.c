/* The GL-only floor of the bunnymark drawn the way the engine draws it: N
   alpha-blended quads of qw x qh pixels moved by the bunnymark's rules, in
   the renderer's vertex format (xyz floats, rgba bytes, uv floats; 24 bytes),
   4 vertices and 6 16-bit indices a quad, at most 16384 quads a draw call as
   the renderer's batch buffer holds, on a 960x640 pbuffer with the depth 24 /
   stencil 8 buffers the shell asks for, waiting at each swap for the frame
   before as the headless swap does. Mode "tinted" draws with the colour
   attribute multiplied in (the sprite program), "untinted" without it (the
   program white batches draw with). Nothing of the engine runs: what this
   costs, the driver costs whoever draws these quads.
     gl_floor N FRAMES tinted|untinted [QW QH]
   Prints ms per frame over FRAMES frames after 30 warm-up frames. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Draws N moving textured quads with plain EGL and OpenGL ES 2 and prints the average time per
   frame. main sets up the context, program, texture and static index list once; each frame then
   moves the quads on the CPU, rewrites all vertices, uploads and draws them in chunks, and waits
   on the previous frame's fence. The movement and vertex building are inside the timed part, so
   the result covers CPU work as well as the driver's. Setup order matters, since GL calls need the
   current context. */
enum { W = 960, H = 640, QUADS_PER_DRAW = 16384 };

/* 12 bytes of position, 4 of colour and 8 of texture coordinates, with no padding: the offsets are
   0, 12 and 16. The attribute pointers in main rely on this layout. */
typedef struct {
    float x, y, z;
    unsigned char rgba[4];
    float u, v;
} Vertex;

static double now_ms(void) {
    struct timespec t;
    /* The monotonic clock is not moved by changes to the system time, so differences between two
       readings hold. */
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static GLuint shader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, NULL);
    glCompileShader(s);
    GLint ok;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    /* A shader that fails to compile ends the process with its log, so callers get back only
       compiled ones. */
    if (!ok) {
        char log[512];
        glGetShaderInfoLog(s, sizeof log, NULL, log);
        fprintf(stderr, "gl_floor: %s\n", log);
        exit(1);
    }
    return s;
}

int main(int argc, char** argv) {
    const int n = argc > 1 ? atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? atoi(argv[2]) : 200, warm = 30;
    /* Anything but the exact word "untinted", a missing argument included, selects the tinted
       program. */
    const int tinted = !(argc > 3 && strcmp(argv[3], "untinted") == 0);
    const int qw = argc > 4 ? atoi(argv[4]) : 26, qh = argc > 5 ? atoi(argv[5]) : 37;
    /* atoi gives 0 for text that is not a number, so such arguments end up here too. */
    if (n < 1 || frames < 1 || qw < 1 || qh < 1) {
        fprintf(stderr, "usage: gl_floor N FRAMES tinted|untinted [QW QH]\n");
        return 1;
    }

    /* An extension function has to be looked up at run time. The surfaceless platform needs no
       window system; without the function the default display is used. */
    PFNEGLGETPLATFORMDISPLAYEXTPROC platformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay d = platformDisplay ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL)
                                   : eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (!eglInitialize(d, NULL, NULL)) {
        fprintf(stderr, "gl_floor: eglInitialize failed\n");
        return 1;
    }
    const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    /* eglChooseConfig can succeed and still match nothing, so the count is checked as well. */
    if (!eglChooseConfig(d, configAttrs, &config, 1, &configs) || configs < 1) {
        fprintf(stderr, "gl_floor: no config\n");
        return 1;
    }
    const EGLint surfaceAttrs[] = {EGL_WIDTH, W, EGL_HEIGHT, H, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(d, config, surfaceAttrs);
    /* eglCreateContext makes a context for the API bound at the time, so this comes before it. */
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttrs);
    if (!eglMakeCurrent(d, surface, surface, context)) {
        fprintf(stderr, "gl_floor: eglMakeCurrent failed\n");
        return 1;
    }

    /* The renderer's vertices are already in world space; the projection is
       a 2D one, here folded into k. */
    const char* vs = tinted ? "attribute vec4 p; attribute vec4 c; attribute vec2 t; uniform vec2 k;"
                              "varying vec4 col; varying vec2 v;"
                              "void main(){ col = c; v = t; gl_Position = vec4(p.xy * k - 1.0, 0.0, 1.0); }"
                            : "attribute vec4 p; attribute vec2 t; uniform vec2 k; varying vec2 v;"
                              "void main(){ v = t; gl_Position = vec4(p.xy * k - 1.0, 0.0, 1.0); }";
    const char* fs = tinted ? "precision lowp float; varying vec4 col; varying vec2 v; uniform sampler2D s;"
                              "void main(){ gl_FragColor = col * texture2D(s, v); }"
                            : "precision lowp float; varying vec2 v; uniform sampler2D s;"
                              "void main(){ gl_FragColor = texture2D(s, v); }";
    GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fs));
    /* Locations take effect at link time, so they are bound before glLinkProgram. The untinted
       shader has no "c", and GL allows binding a name that the program does not use. */
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "c");
    glBindAttribLocation(program, 2, "t");
    glLinkProgram(program);
    glUseProgram(program);
    /* Uniforms go to the program in use, hence after glUseProgram. With this k the shader maps x =
       0, 480 and 960 to -1, 0 and 1. */
    glUniform2f(glGetUniformLocation(program, "k"), 2.0f / W, 2.0f / H);
    glUniform1i(glGetUniformLocation(program, "s"), 0);

    /* A qw x qh premultiplied texture with a transparent border, as a
       sprite's image has. */
    unsigned char* texels = malloc((size_t)qw * qh * 4);
    for (int y = 0; y < qh; y++)
        for (int x = 0; x < qw; x++) {
            unsigned char* p = texels + ((size_t)y * qw + x) * 4;
            const int inside = (x > 2 && x < qw - 3) || (y > 4 && y < qh - 4);
            p[0] = inside ? 200 : 0;
            p[1] = inside ? 180 : 0;
            p[2] = inside ? 170 : 0;
            p[3] = inside ? 255 : 0;
        }
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    /* ES 2 treats a texture whose sides are not powers of two, such as the default 26x37, as
       complete only with clamped edges and a filter without mipmaps. Other settings would make it
       sample as black. */
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, qw, qh, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_BLEND);
    /* The texels are already multiplied by their alpha, so the source factor is one; using the
       source alpha would apply it twice. */
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, W, H);
    glClearColor(1, 1, 1, 1);

    Vertex* vertices = malloc((size_t)n * 4 * sizeof(Vertex));
    unsigned short* indices = malloc((size_t)QUADS_PER_DRAW * 6 * sizeof(unsigned short));
    for (int i = 0; i < QUADS_PER_DRAW; i++) {
        /* The last quad starts at 16383 * 4 = 65532 and uses vertices up to 65535, the largest
           16-bit index. A larger QUADS_PER_DRAW would wrap around. */
        const unsigned short b = (unsigned short)(i * 4);
        /* Two triangles sharing the edge between vertices 1 and 2; quad 1 gets 4, 5, 6, 7, 6, 5. */
        const unsigned short quad[6] = {b, (unsigned short)(b + 1), (unsigned short)(b + 2),
                                        (unsigned short)(b + 3), (unsigned short)(b + 2), (unsigned short)(b + 1)};
        memcpy(indices + (size_t)i * 6, quad, sizeof quad);
    }
    float *x = malloc(n * sizeof(float)), *y = malloc(n * sizeof(float));
    float *vx = malloc(n * sizeof(float)), *vy = malloc(n * sizeof(float));
    /* A fixed seed gives the same starting positions and speeds on each run with the same C
       library. */
    srand(1);
    for (int i = 0; i < n; i++) {
        x[i] = rand() / (float)RAND_MAX * W;
        y[i] = rand() / (float)RAND_MAX * H;
        /* Speeds start between -5 and 5 pixels a frame. */
        vx[i] = rand() / (float)RAND_MAX * 10 - 5;
        vy[i] = rand() / (float)RAND_MAX * 10 - 5;
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);

    PFNEGLCREATESYNCKHRPROC createSync = (PFNEGLCREATESYNCKHRPROC)eglGetProcAddress("eglCreateSyncKHR");
    PFNEGLCLIENTWAITSYNCKHRPROC waitSync = (PFNEGLCLIENTWAITSYNCKHRPROC)eglGetProcAddress("eglClientWaitSyncKHR");
    PFNEGLDESTROYSYNCKHRPROC destroySync = (PFNEGLDESTROYSYNCKHRPROC)eglGetProcAddress("eglDestroySyncKHR");
    EGLSyncKHR previous = NULL;
    double t0 = 0;
    for (int f = 0; f < warm + frames; f++) {
        /* Finishes the warm-up frames' GPU work before the clock starts, so none of it is counted. */
        if (f == warm) {
            glFinish();
            t0 = now_ms();
        }
        for (int i = 0; i < n; i++) {
            x[i] += vx[i];
            y[i] += vy[i];
            vy[i] += 0.75f;
            if (x[i] > W) { vx[i] = -vx[i]; x[i] = W; } else if (x[i] < 0) { vx[i] = -vx[i]; x[i] = 0; }
            /* y grows downwards here, so y > H is the floor: the quad is put back on it and keeps
               85% of its speed. A vy of 10 becomes 10.75 with gravity, then about -9.14. At the
               top it just stops and falls again. */
            if (y[i] > H) { vy[i] = -vy[i] * 0.85f; y[i] = H; } else if (y[i] < 0) { vy[i] = 0; y[i] = 0; }
            /* Flips to GL's upward y axis: a quad on the floor, y = 640, gets cy = 0. */
            const float cx = x[i], cy = H - y[i];
            const float l = cx - qw * 0.5f, r = cx + qw * 0.5f, b = cy - qh * 0.5f, t = cy + qh * 0.5f;
            /* The order is bottom left, bottom right, top left, top right, as the index pattern
               expects. v is 1 at the bottom because the first row of texels is the top of the
               image. */
            const Vertex quad[4] = {{l, b, 0, {255, 255, 255, 255}, 0, 1},
                                    {r, b, 0, {255, 255, 255, 255}, 1, 1},
                                    {l, t, 0, {255, 255, 255, 255}, 0, 0},
                                    {r, t, 0, {255, 255, 255, 255}, 1, 0}};
            memcpy(vertices + (size_t)i * 4, quad, sizeof quad);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        /* Splits the quads into draws of at most 16384: 40000 quads give 16384, 16384 and 7232. */
        for (int first = 0; first < n; first += QUADS_PER_DRAW) {
            const int count = n - first < QUADS_PER_DRAW ? n - first : QUADS_PER_DRAW;
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * 4 * sizeof(Vertex), vertices + (size_t)first * 4,
                         GL_STATIC_DRAW);
            /* Each chunk's vertices start at the beginning of the buffer, so the same indices from
               0 serve every chunk. */
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)count * 6 * sizeof(unsigned short), indices,
                         GL_STATIC_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
            /* GL_TRUE scales the bytes to the range 0 to 1, so 255 arrives as 1.0. The colours are
               uploaded in both modes, which keeps the vertex data the same size. */
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, rgba));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, 0);
        }
        /* As a double-buffered display: wait for the frame before. */
        EGLSyncKHR fence = createSync(d, EGL_SYNC_FENCE_KHR, NULL);
        glFlush();
        /* The first frame has no predecessor to wait for. Later ones wait after their own commands
           are flushed, so the GPU can go on with this frame while the CPU waits for the last. */
        if (previous) {
            waitSync(d, previous, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
            destroySync(d, previous);
        }
        previous = fence;
        eglSwapBuffers(d, surface);
    }
    /* Waits for the work still queued, so that the last frame's cost is in the time read below. */
    glFinish();
    printf("gl-floor: %d quads %dx%d, %s, %.3f ms per frame over %d frames (%s)\n", n, qw, qh,
           tinted ? "tinted" : "untinted", (now_ms() - t0) / frames, frames, (const char*)glGetString(GL_RENDERER));
    return 0;
}
