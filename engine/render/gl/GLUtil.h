#pragma once
// Small GL helpers shared by the renderer's passes.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "engine/core/MathTypes.h"

namespace eng::gl {

// Binds `buffer` to `target` and makes it hold at least `needed` bytes,
// doubling so a growing frame settles after a few frames.
inline void Grow(GLenum target, GLuint buffer, size_t& capacity, size_t needed) {
    glBindBuffer(target, buffer);
    if (needed > capacity) {
        capacity = std::max(needed, capacity * 2);
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
}

// Adds the wall time of its scope to a counter of milliseconds.
class DriverTimer {
public:
    explicit DriverTimer(double& ms) : ms_(ms), start_(std::chrono::steady_clock::now()) {}
    ~DriverTimer() { ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count(); }
    DriverTimer(const DriverTimer&) = delete;
    DriverTimer& operator=(const DriverTimer&) = delete;

private:
    double& ms_;
    std::chrono::steady_clock::time_point start_;
};

inline void SetVec3(GLint location, const Vec3& v) { glUniform3f(location, v.x, v.y, v.z); }
inline void SetColor(GLint location, const Color& c) { glUniform4f(location, c.x, c.y, c.z, c.w); }

}  // namespace eng::gl
