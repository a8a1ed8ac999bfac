#pragma once

#include "engine/json.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace mirovel::engine::test {

/** Reads a golden JSON file below tests/engine/data/, keeping its key order. */
inline Json readTestJson(const std::string &relativePath)
{
    const char *sourceDir = std::getenv("MIROVEL_SOURCE_DIR");
    const std::string path = std::string(sourceDir ? sourceDir : ".") + "/tests/engine/data/" + relativePath;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open test data " + path);
    return Json::parse(in);
}

} // namespace mirovel::engine::test
