/*
 * Turns JSON text into nlohmann values and back, with failures returned as data instead of thrown.
 * TryParseJson drives a SAX handler that builds the tree and notes the first error, then converts
 * its byte position into a line and column. ParseJson adds the log line, and LoadJsonResource puts
 * finding and reading a file in front of that. ReadBoundedNumber then checks single values taken
 * from such a tree, reporting a refusal as text.
 */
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
    // The bracketed tag spells it "parse_error" with an underscore, so this finds the later words.
    // The first ": " after them ends the position, leaving "syntax error ...". A message without
    // those words is returned whole.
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
    // Must be declared before dom, which is constructed with a reference to it. Copying or moving
    // the struct would leave dom writing into the old result.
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
    // The error is not passed on to dom; returning false is what stops sax_parse.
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

namespace {
std::string Shown(const nlohmann::json& v) {
    if (v.is_number()) return v.dump();
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    return "an object";
}
}  // namespace

// Unsigned is tested first because is_number_integer is true for unsigned values too. Without the
// INT64_MAX check, 18446744073709551615 would turn into -1 and could pass a range that includes
// -1. A number written 5.0 is a float and is refused. Both bounds must fit in an int, since the
// result is narrowed to one.
std::string ReadBoundedNumber(const nlohmann::json& v, int64_t lo, int64_t hi, int& out) {
    bool inside = false;
    if (v.is_number_unsigned()) inside = v.get<uint64_t>() <= uint64_t(INT64_MAX) && int64_t(v.get<uint64_t>()) >= lo &&
                                         int64_t(v.get<uint64_t>()) <= hi;
    else if (v.is_number_integer()) inside = v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    if (inside) {
        out = static_cast<int>(v.get<int64_t>());
        return {};
    }
    return Str("should be a whole number from ", lo, " to ", hi, ", not ", Shown(v));
}

// Accepts integers as well as fractions, and compares as double before narrowing to float.
std::string ReadBoundedNumber(const nlohmann::json& v, double lo, double hi, float& out) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (d >= lo && d <= hi) {
            out = static_cast<float>(d);
            return {};
        }
    }
    return Str("should be a number from ", lo, " to ", hi, ", not ", Shown(v));
}

std::optional<nlohmann::json> LoadJsonResource(std::string_view name) {
    auto path = Resources::Find(name);
    if (!path) return std::nullopt;
    auto text = files::ReadWholeFile(*path, kMaxDataFileBytes);
    if (!text) return std::nullopt;
    // The resolved path goes in as the source name, so the log shows which extension was picked.
    return ParseJson(*text, path->string());
}

std::string DumpJson(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
