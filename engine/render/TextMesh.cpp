/*
 * Keeps a text in the registry's list from Awake until its destruction.
 */
#include "engine/render/TextMesh.h"

namespace eng {

TextMesh::~TextMesh() { RenderRegistry::Get().textMeshes_.Remove(slot_); }
void TextMesh::Awake() { RenderRegistry::Get().textMeshes_.Add(this, slot_); }

}  // namespace eng
