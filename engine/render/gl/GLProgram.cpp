/*
 * Turns GLSL source text into a linked program and hands out uniform locations. Build compiles
 * both stages, binds the attribute locations, links, and stores the program id only when all of
 * that succeeded; Uniform then reads that id. A failure is logged, its GL objects are deleted, and
 * Build returns false.
 */
#include "engine/render/gl/GLProgram.h"

#include "engine/core/Log.h"

namespace eng::gl {
namespace {

GLuint Compile(const std::string& program, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char message[2048] = {0};
    glGetShaderInfoLog(shader, sizeof message - 1, nullptr, message);
    Log::Error("The ", type == GL_VERTEX_SHADER ? "vertex" : "fragment", " shader of '", program,
               "' does not compile: ", message);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// With no program built this makes no GL call, so an unused object can go without a context.
GLProgram::~GLProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GLProgram::Build(std::string name, const char* vertexSource, const char* fragmentSource,
                      std::initializer_list<std::pair<const char*, GLuint>> attributes) {
    name_ = std::move(name);
    GLuint vs = Compile(name_, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this check, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    for (const auto& [attribute, location] : attributes) glBindAttribLocation(p, location, attribute);
    glLinkProgram(p);
    // The linked program no longer needs the shader objects; GL frees them once nothing has them
    // attached.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char message[2048] = {0};
        glGetProgramInfoLog(p, sizeof message - 1, nullptr, message);
        Log::Error("The shader program '", name_, "' does not link: ", message);
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    return true;
}

GLint GLProgram::Uniform(const char* name) const {
    if (!program_) return -1;
    for (const auto& [known, location] : uniforms_)
        if (known == name) return location;
    const GLint location = glGetUniformLocation(program_, name);
    // A result of -1 is stored too, so an absent name is also asked for just once.
    uniforms_.emplace_back(name, location);
    return location;
}

}  // namespace eng::gl
