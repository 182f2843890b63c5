// ProjectText.cpp: project.json text to and from a Project, over the
// conversions of ProjectJson.h.
#include "core/ProjectText.h"

#include "core/ProjectJson.h"

#include <cmath>
#include <sstream>
#include <optional>

using nlohmann::json;

namespace {

// JSON pointer of the first number in `value` that is infinite or NaN. Such a
// number would be written as null, which no reader accepts.
std::optional<std::string> FindNonFiniteNumber(const json& value, const std::string& pointer) {
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>())) {
            return pointer;
        }
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (auto found = FindNonFiniteNumber(member, pointer + "/" + key)) {
                return found;
            }
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            if (auto found = FindNonFiniteNumber(value[i], pointer + "/" + std::to_string(i))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace

Project ReadProjectJson(std::istream& stream) {
    json document;
    stream >> document;
    return document.get<Project>();
}

Project ProjectFromJsonText(std::string_view text) {
    // Through the stream reader, so that the JSON parser is compiled for one
    // kind of input only; the rest of the text is then checked by hand.
    std::istringstream stream{std::string(text)};
    json document;
    stream >> document;
    for (char c; stream.get(c);) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            throw json::parse_error::create(101, text.size(), "syntax error: text after the JSON value", nullptr);
        }
    }
    return document.get<Project>();
}

bool WriteProjectJson(const Project& project, std::string& text, std::string* error) {
    try {
        const json document = project;
        if (auto where = FindNonFiniteNumber(document, "")) {
            if (error) {
                *error = "the number at " + *where + " is not finite (infinite or NaN) and cannot be saved";
            }
            return false;
        }
        text = WithCrLf(document.dump(4, ' ', false, json::error_handler_t::strict));
        return true;
    } catch (const json::exception& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
}
