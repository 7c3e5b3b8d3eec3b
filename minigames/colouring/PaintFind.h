#pragma once
// Finds scene objects by name whether they are shown or not: the book's dialogs are
// looked up while hidden.
#include <string>

#include "engine/core/GameObject.h"

namespace paintfind {
engine::GameObject* FindAny(const std::string& name);
}  // namespace paintfind
