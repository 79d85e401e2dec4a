#include "engine/storage/Json.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"

namespace eng {
namespace {

// nlohmann's text reads "[json.exception.parse_error.101] parse error at line
// 1, column 2: syntax error ..."; only the part after the position is kept.
std::string Description(const char* what) {
    std::string_view text(what);
    size_t at = text.find("parse error");
    if (at != std::string_view::npos) {
        size_t colon = text.find(": ", at);
        if (colon != std::string_view::npos) return std::string(text.substr(colon + 2));
    }
    return std::string(text);
}

// Builds the document like json::parse but records a parse error instead of
// throwing: the web build cannot catch exceptions.
struct ErrorKeepingParser {
    using json = nlohmann::json;
    json result;
    nlohmann::detail::json_sax_dom_parser<json> dom{result, false};
    bool failed = false;
    size_t position = 0;
    std::string message;

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom.number_float(v, s); }
    bool string(json::string_t& v) { return dom.string(v); }
    bool binary(json::binary_t& v) { return dom.binary(v); }
    bool start_object(size_t n) { return dom.start_object(n); }
    bool key(json::string_t& v) { return dom.key(v); }
    bool end_object() { return dom.end_object(); }
    bool start_array(size_t n) { return dom.start_array(n); }
    bool end_array() { return dom.end_array(); }
    bool parse_error(size_t at, const std::string&, const json::exception& e) {
        failed = true;
        position = at;
        message = Description(e.what());
        return false;
    }
};

}  // namespace

std::optional<nlohmann::json> TryParseJson(std::string_view text, JsonError& error) {
    ErrorKeepingParser parser;
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &parser) && !parser.failed)
        return std::move(parser.result);
    // The position counts the bytes read, the offending one included.
    size_t offending = std::min<size_t>(parser.position > 0 ? parser.position - 1 : 0, text.size());
    size_t lineStart = 0;
    int line = 1;
    for (size_t i = 0; i < offending; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    error.line = line;
    error.column = static_cast<int>(offending - lineStart) + 1;
    error.message = parser.message.empty() ? std::string("malformed JSON") : parser.message;
    return std::nullopt;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view sourceName) {
    JsonError error;
    auto value = TryParseJson(text, error);
    if (!value)
        Log::Error("JSON parse error in ", sourceName, " at line ", error.line, ", column ", error.column, ": ",
                   error.message);
    return value;
}

std::optional<nlohmann::json> LoadJsonResource(std::string_view name) {
    auto path = Resources::Find(name);
    if (!path) return std::nullopt;
    auto text = files::ReadWholeFile(*path);
    if (!text) return std::nullopt;
    return ParseJson(*text, path->string());
}

std::string DumpJson(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
