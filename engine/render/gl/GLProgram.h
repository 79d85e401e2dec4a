#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once.
// Compile and link errors are logged with the program's name and the
// driver's message; a failed program is invalid and draws nothing.
#include <GLES3/gl3.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace eng::gl {

class GLProgram {
public:
    GLProgram() = default;
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Attribute names are bound to the given locations before linking.
    bool Build(std::string name, const char* vertexSource, const char* fragmentSource,
               std::initializer_list<std::pair<const char*, GLuint>> attributes);
    bool IsValid() const { return program_ != 0; }
    GLuint Id() const { return program_; }
    // -1 for a uniform the driver optimised away, which GL ignores quietly.
    // Asked of the driver once per name; later calls read the cache.
    GLint Uniform(const char* name) const;
    const std::string& Name() const { return name_; }

private:
    GLuint program_ = 0;
    std::string name_;
    mutable std::vector<std::pair<std::string, GLint>> uniforms_;  // a handful per program
};

}  // namespace eng::gl
