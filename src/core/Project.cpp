// Project.cpp: constructors and helpers of the project model.
#include "core/Project.h"

#include <algorithm>

Scene::Scene(std::string name, std::string code) : name(std::move(name)), code(std::move(code)) {}

PostFxPass::PostFxPass(std::string name, std::string code)
    : name(std::move(name)), code(std::move(code)) {}

std::string ToForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
